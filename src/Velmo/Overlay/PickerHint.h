#pragma once

#include <QString>
#include <QWidget>

namespace velmo::app {

// The position picker's instruction: white text on a dark capsule, above the cells; it takes no
// clicks.
class PickerHint : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal fontPoints = 13;
    static constexpr qreal paddingX = 14;
    static constexpr qreal paddingY = 8;

    PickerHint(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace velmo::app
