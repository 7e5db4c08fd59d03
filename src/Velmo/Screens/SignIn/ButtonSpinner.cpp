/*
 * Animates an arc inside a button it is a child of, placing itself from the button's width and
 * text. Showing it starts the timer and hiding it stops the timer, so callers need nothing but
 * setVisible().
 */
#include "Screens/SignIn/ButtonSpinner.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

namespace velmo::app {

ButtonSpinner::ButtonSpinner(QPushButton* button) : QWidget(button), button_(button) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button's size and font can change while the arc is shown, so its events are watched to
    // place the arc again.
    button->installEventFilter(this);
    hide();
}

bool ButtonSpinner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        place();
    return QWidget::eventFilter(watched, event);
}

void ButtonSpinner::place() {
    const int textWidth = button_->fontMetrics().horizontalAdvance(button_->text());
    // For a button 200 wide with text 100 wide, the text starts at 50 and the arc at 50 - 6 - 12 =
    // 32.
    const int x = (button_->width() - textWidth) / 2 - gap - diameter;
    move(std::max(0, x), (button_->height() - diameter) / 2);
}

void ButtonSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // QPainter counts arcs in sixteenths of a degree, anticlockwise; the minus sign makes the
    // growing angle turn clockwise.
    painter.drawArc(arc, -angle_ * 16, 270 * 16);
}

void ButtonSpinner::timerEvent(QTimerEvent*) {
    angle_ = (angle_ + 30) % 360;
    update();
}

void ButtonSpinner::showEvent(QShowEvent*) {
    place();
    if (!timer_)
        timer_ = startTimer(80);
}

void ButtonSpinner::hideEvent(QHideEvent*) {
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
}

} // namespace velmo::app
