/*
 * Paints a ring of spokes whose position comes from a clock, not from counted ticks. The show and
 * hide events start and stop the frame timer, a tick only asks for a repaint, and paintEvent works
 * out the leading spoke. A late tick therefore costs smoothness but does not slow the rotation.
 */
#include "Components/ProgressSpinner.h"

#include "Components/AnimationTiming.h"
#include "Components/ListeningPulse.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>
#include <QTimerEvent>
#include <cmath>
#include <numbers>

namespace velmo::app {

ProgressSpinner::ProgressSpinner(qreal diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProgressSpinner::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QSize ProgressSpinner::sizeHint() const {
    // The small deduction keeps floating-point noise from adding a pixel: 16.0000000001 gives 16,
    // while 16.2 gives 17.
    const int side = int(std::ceil(metrics_.scaled(diameter_) - 1e-6));
    return {side, side};
}

void ProgressSpinner::updateTimer() {
    if (isVisible()) {
        if (!frames_.isActive()) {
            frames_.start(std::max(1, AnimationTiming::current().spinnerFrameMs), this);
        }
    } else {
        frames_.stop();
    }
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTimer();
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void ProgressSpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() == frames_.timerId()) {
        update();
        return;
    }
    QWidget::timerEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    const AnimationTiming& timing = AnimationTiming::current();
    const qreal phase = ListeningPulse::phase(timing.clockMs(), timing.spinnerCycleMs);
    // With 8 spokes a phase of 0.3 gives int(2.4) = 2; the remainder wraps a phase of 1 to spoke
    // 0.
    const int lead = int(phase * spokes) % spokes;
    const QColor ink = Theme::secondary().resolved(SchemePalette::schemeOf(this));
    const qreal side = std::min(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    const qreal stroke = std::max<qreal>(1, side * 0.11);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke the cycle has reached is brightest; the ones behind it fade out.
        const int behind = (lead - spoke + spokes) % spokes;
        // With lead 2, spoke 2 has opacity 1, spoke 1 is one behind at about 0.89, and spoke 3 is
        // seven behind at 0.25, the faintest.
        const qreal opacity = 1.0 - 0.75 * behind / (spokes - 1);
        // The quarter turn taken off puts spoke 0 at the top; as y grows downward, rising angles
        // run clockwise.
        const qreal angle = 2 * std::numbers::pi * spoke / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(withOpacity(ink, opacity), stroke, Qt::SolidLine, Qt::RoundCap));
        // The round cap reaches half a stroke past the end, so the line stops that much earlier.
        painter.drawLine(direction * inner, direction * (outer - stroke / 2));
    }
}

} // namespace velmo::app
