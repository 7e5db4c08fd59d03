/*
 * Turns an on/off state into a pulsing dot. Activity and visibility together decide whether a
 * repeating timer runs; a tick only asks for a repaint, and the phase is read from the clock at
 * paint time, so a late or lost tick skips ahead instead of slowing the motion. Painting either
 * draws the pulse directly or copies it from a list of frame images, which is filled on demand and
 * emptied when anything the frames depend on changes.
 */
#include "Components/ListeningPulse.h"

#include "Components/AnimationTiming.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>
#include <QTimerEvent>
#include <cmath>

namespace velmo::app {

ListeningPulse::ListeningPulse(bool active, const Color& color, qreal dotSize, QWidget* parent)
    : QWidget(parent), active_(active), color_(color), dotSize_(dotSize) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(active_ ? QStringLiteral("Listening") : QStringLiteral("Not listening"));
}

void ListeningPulse::setActive(bool active) {
    if (active == active_) {
        return;
    }
    // Stored before updateTimer, which reads it to decide whether to start or stop.
    active_ = active;
    setAccessibleName(active_ ? QStringLiteral("Listening") : QStringLiteral("Not listening"));
    updateTimer();
    update();
}

void ListeningPulse::setColor(const Color& color) {
    color_ = color;
    update();
}

void ListeningPulse::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    // The size hint is computed from the metrics, so the layout has to ask for it again.
    updateGeometry();
    update();
}

qreal ListeningPulse::phase(qint64 clockMs, int cycleMs) {
    if (cycleMs <= 0) {
        return 0;
    }
    // The second modulo brings a negative clock into range: -30 in a cycle of 100 gives -30, then
    // 70, so the phase is 0.7. The result stays below 1.
    const qint64 within = ((clockMs % cycleMs) + cycleMs) % cycleMs;
    return qreal(within) / cycleMs;
}

QSize ListeningPulse::sizeHint() const {
    // The centre line of the ring grows to 2.5 dot diameters as the phase nears 1, by when the
    // ring has almost faded out.
    const int side = int(std::ceil(metrics_.scaled(dotSize_ * 2.6)));
    return {side, side};
}

void ListeningPulse::updateTimer() {
    if (active_ && isVisible()) {
        // A running timer is left alone, as starting it again would restart its interval. The
        // lower bound of 1 ms avoids a zero interval, which would fire on every pass of the event
        // loop.
        if (!frameTimer_.isActive()) {
            frameTimer_.start(std::max(1, AnimationTiming::current().pulseFrameMs), this);
        }
    } else {
        frameTimer_.stop();
    }
}

void ListeningPulse::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTimer();
}

void ListeningPulse::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void ListeningPulse::timerEvent(QTimerEvent* event) {
    if (event->timerId() == frameTimer_.timerId()) {
        update();
        return;
    }
    QWidget::timerEvent(event);
}

void ListeningPulse::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const QColor color =
        active_ ? color_.resolved(scheme) : withOpacity(Theme::secondary().resolved(scheme), 0.55);
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // Inactive, it never redraws by itself; at a fractional pixel ratio a frame would be resampled.
    if (!active_ || ratio != std::floor(ratio)) {
        paintPulse(painter, color, active_ ? currentPhase() : 0);
        return;
    }
    // The antialiased ring and halo cost far more than a copy, and Qt spreads their spans over its
    // thread pool: each frame of the cycle is drawn once and then copied.
    const Look look{size(), ratio, color.rgba(), metrics_.scaled(dotSize_)};
    if (!(look == look_)) {
        frames_.clear();
        look_ = look;
    }
    const AnimationTiming& timing = AnimationTiming::current();
    const int count = std::max(1, timing.pulseCycleMs / std::max(1, timing.pulseFrameMs));
    frames_.resize(size_t(count));
    // With a cycle of 1000 ms and frames of 100 ms there are 10 frames, and phase 0.57 picks frame
    // 5. The clamp keeps the index inside the list.
    const int index = std::min(count - 1, int(currentPhase() * count));
    QImage& frame = frames_[size_t(index)];
    if (frame.isNull()) {
        // The image is sized in device pixels; with its ratio set before painting, paintPulse can
        // use the same widget coordinates as on screen. A new QImage holds undefined pixels, hence
        // the fill.
        frame = QImage(size() * int(ratio), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::transparent);
        QPainter framePainter(&frame);
        // Drawn at the phase where its slot begins, not at the current one, so the frame does not
        // depend on when it was first needed.
        paintPulse(framePainter, color, qreal(index) / count);
    }
    painter.drawImage(QPointF(0, 0), frame);
}

qreal ListeningPulse::currentPhase() const {
    const AnimationTiming& timing = AnimationTiming::current();
    return phase(timing.clockMs(), timing.pulseCycleMs);
}

void ListeningPulse::paintPulse(QPainter& painter, const QColor& color, qreal p) const {
    const QPointF centre = QRectF(rect()).center();
    const qreal dot = metrics_.scaled(dotSize_);
    const auto circle = [&centre](qreal diameter) {
        return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    };
    painter.setRenderHint(QPainter::Antialiasing);
    if (active_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color, 0.22));
        painter.drawEllipse(circle(dot * 1.9));
        const qreal ringWidth = std::max(metrics_.scaled(1), dot * 0.16);
        painter.setBrush(Qt::NoBrush);
        // Halfway through the cycle, at p = 0.5, the ring has 0.35 opacity and a diameter of 1.75
        // dots.
        painter.setPen(QPen(withOpacity(color, (1 - p) * 0.7), ringWidth));
        painter.drawEllipse(circle(dot * (1 + 1.5 * p)));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(circle(dot));
}

} // namespace velmo::app
