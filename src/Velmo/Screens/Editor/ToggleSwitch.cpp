/*
 * Paints a switch of fixed size on top of QAbstractButton, which handles clicks, the Space key and
 * the checked state. The painting reads the checked, enabled and focus states afresh each time and
 * keeps none of its own.
 */
#include "Screens/Editor/ToggleSwitch.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>

namespace velmo::app {

namespace {

constexpr int trackWidth = 38;
constexpr int trackHeight = 22;
constexpr qreal knobInset = 2;

} // namespace

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // update has several overloads; this picks the one without arguments, and the signal's bool is
    // dropped.
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

QSize ToggleSwitch::sizeHint() const {
    return {trackWidth, trackHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    // The half-pixel inset leaves a track of 37 by 21, so the focus outline drawn along it stays
    // inside the widget.
    const QRectF track(0.5, 0.5, trackWidth - 1, trackHeight - 1);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so that the track and the knob both fade.
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Theme::accent().resolved(scheme)
                                 : Theme::secondary().withOpacity(0.3).resolved(scheme));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 21 - 4 = 17 across; its left edge is at 0.5 + 2 = 2.5 when off and at 37.5 - 2 -
    // 17 = 18.5 when on.
    const qreal knob = track.height() - 2 * knobInset;
    const qreal x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + knobInset, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().withOpacity(0.5).resolved(scheme), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    }
}

} // namespace velmo::app
