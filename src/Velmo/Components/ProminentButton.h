#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QPushButton>

namespace velmo::app {

// A filled push button in a tint (the accent, or danger for destructive actions) with white text,
// in one of three control sizes. It is a QPushButton, so it can be a dialog's default button.
class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    enum class Size { small, regular, large };

    ProminentButton(const QString& text, const Color& tint, Size size = Size::regular,
                    QWidget* parent = nullptr);

    void setTint(const Color& tint);
    void setControlSize(Size size);
    void setMetrics(const Metrics& metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Dimensions {
        qreal height;
        qreal fontPoints;
        qreal padding;
        qreal radius;
    };
    Dimensions dimensions() const;
    QFont buttonFont() const;

    Color tint_;
    Size size_;
    Metrics metrics_;
};

} // namespace velmo::app
