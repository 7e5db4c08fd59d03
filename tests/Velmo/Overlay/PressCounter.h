/*
 * Provides a painted widget with a public count of the mouse presses delivered to it, so that a
 * test can tell whether a press got through to it.
 */
#pragma once

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace velmo::test {

// A widget that counts the mouse presses it receives, painted in one colour (or a desktop-like
// gradient when it has none).
class PressCounter : public QWidget {
public:
    explicit PressCounter(QColor color = {}, QWidget* parent = nullptr) : QWidget(parent), color_(color) {}

    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        // Keeps the press here: an ignored mouse press would be passed on to the parent widget.
        event->accept();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A default-constructed QColor is invalid, which is how leaving out the colour selects the
        // gradient.
        if (color_.isValid()) {
            painter.fillRect(rect(), color_);
            return;
        }
        QLinearGradient backdrop(0, 0, width(), height());
        backdrop.setColorAt(0, QColor(0x2b, 0x4c, 0x7e));
        backdrop.setColorAt(0.6, QColor(0x6a, 0x8e, 0xae));
        backdrop.setColorAt(1, QColor(0xd9, 0xa4, 0x7b));
        painter.fillRect(rect(), backdrop);
        painter.setPen(QColor(255, 255, 255, 200));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
        // Baselines at 120, 280, 440 and so on; a widget no higher than 120 gets no text.
        for (int y = 120; y < height(); y += 160) {
            painter.drawText(QPoint(60, y), QStringLiteral("A window beneath the overlay"));
        }
    }

private:
    QColor color_;
};

} // namespace velmo::test
