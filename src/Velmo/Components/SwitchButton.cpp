/*
 * Draws a checkable button as a sliding switch of fixed size. The base class handles clicks and
 * keys and keeps the checked state, which paintEvent() reads to choose the track's fill and the
 * knob's end. No state is stored here, so track, knob and focus ring are worked out again on each
 * paint.
 */
#include "Components/SwitchButton.h"

#include "Components/DisabledOpacity.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QEvent>
#include <QPainter>

namespace velmo::app {

namespace {

constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr qreal knobInset = 2;

} // namespace

SwitchButton::SwitchButton(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const {
    return {trackWidth, trackHeight};
}

void SwitchButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        DisabledOpacity::follow(this, 0.5);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(0, 0, trackWidth, trackHeight)
                             .translated((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0);
    const qreal radius = track.height() / 2;
    QColor off = Theme::primary().resolved(scheme);
    // This replaces the alpha that the primary tone brings along.
    off.setAlphaF(scheme == ColorScheme::dark ? 0.22 : 0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Theme::accent().resolved(scheme) : off);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = track.height() - 2 * knobInset;
    // With a knob of 18 - 2 * 2 = 14, x is 32 - 2 - 14 = 16 from the track's left edge when on,
    // and 2 when off.
    const qreal x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    const QRectF knobRect(x, track.top() + knobInset, knob, knob);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);

    if (hasFocus()) {
        QColor ring = Theme::accent().resolved(scheme);
        ring.setAlphaF(0.5);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel pen is centred on an outline 1 pixel outside the track, so the ring begins
        // right at the track's edge.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

} // namespace velmo::app
