/*
 * Paints a checkable button as a switch whose measures scale with metrics_. The base class keeps
 * the checked, pressed and enabled states, and paintEvent() turns them into the fill, the knob's
 * end and the overall opacity. The size hint asks metrics_ for whole pixels, while painting uses
 * the scaled() lengths and centres the track in the widget.
 */
#include "Components/ToggleSwitch.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>

namespace velmo::app {

namespace {

constexpr qreal knobInset = 2;
constexpr qreal disabledOpacity = 0.45;

} // namespace

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
}

QSize ToggleSwitch::sizeHint() const {
    return {metrics_.pixels(widthPoints), metrics_.pixels(heightPoints)};
}

QSize ToggleSwitch::minimumSizeHint() const {
    return sizeHint();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so track, shadow and knob all fade.
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);

    const QSizeF size(metrics_.scaled(widthPoints), metrics_.scaled(heightPoints));
    const QRectF track(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const qreal radius = track.height() / 2;
    // Only the off track reacts to being pressed.
    const QColor fill = isChecked() ? Theme::accent().resolved(scheme)
                                    : Theme::tertiary().withOpacity(isDown() ? 1.0 : 0.85).resolved(scheme);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal inset = metrics_.scaled(knobInset);
    const qreal knob = track.height() - 2 * inset;
    // Unscaled, the knob is 18 - 2 * 2 = 14 across and sits at 32 - 2 - 14 = 16 when on and at 2
    // when off.
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}

} // namespace velmo::app
