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
    updateGeometry();
    update();
}

qreal ListeningPulse::phase(qint64 clockMs, int cycleMs) {
    if (cycleMs <= 0) {
        return 0;
    }
    const qint64 within = ((clockMs % cycleMs) + cycleMs) % cycleMs;
    return qreal(within) / cycleMs;
}

QSize ListeningPulse::sizeHint() const {
    const int side = int(std::ceil(metrics_.scaled(dotSize_ * 2.6)));
    return {side, side};
}

void ListeningPulse::updateTimer() {
    if (active_ && isVisible()) {
        if (!frames_.isActive()) {
            frames_.start(std::max(1, AnimationTiming::current().pulseFrameMs), this);
        }
    } else {
        frames_.stop();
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
    if (event->timerId() == frames_.timerId()) {
        update();
        return;
    }
    QWidget::timerEvent(event);
}

void ListeningPulse::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const QColor color = color_.resolved(scheme);
    const QPointF centre = QRectF(rect()).center();
    const qreal dot = metrics_.scaled(dotSize_);
    const auto circle = [&centre](qreal diameter) {
        return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (active_) {
        const AnimationTiming& timing = AnimationTiming::current();
        const qreal p = phase(timing.clockMs(), timing.pulseCycleMs);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color, 0.22));
        painter.drawEllipse(circle(dot * 1.9));
        const qreal ringWidth = std::max(metrics_.scaled(1), dot * 0.16);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(color, (1 - p) * 0.7), ringWidth));
        painter.drawEllipse(circle(dot * (1 + 1.5 * p)));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(active_ ? color : withOpacity(Theme::secondary().resolved(scheme), 0.55));
    painter.drawEllipse(circle(dot));
}

} // namespace velmo::app
