#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QWidget>

namespace velmo::app {

// A small capsule label: the text in a colour on a light tint of the same colour.
class Badge : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal fontPoints = 10.5;

    Badge(const QString& text, const Color& color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(const Color& color);
    void setMetrics(const Metrics& metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;

    QString text_;
    Color color_;
    Metrics metrics_;
};

} // namespace velmo::app
