/*
 * Paints a round dot whose opacity an endless animation can move between full and dimOpacity. The
 * animation stores each step in breathOpacity_ and asks for a repaint, and paintEvent() reads it
 * back through currentOpacity(). Showing, hiding and setPulsing() all go through
 * updateBreathing(), which alone starts and stops the animation.
 */
#include "Components/StatusDot.h"

#include "Components/AnimationTiming.h"
#include "Components/SchemePalette.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace velmo::app {

StatusDot::StatusDot(const Color& color, bool pulsing, QWidget* parent)
    : QWidget(parent), color_(color), pulsing_(pulsing), breath_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One loop is a whole breath, out and back, each half eased in and out.
    breath_->setStartValue(0.0);
    breath_->setEndValue(1.0);
    breath_->setLoopCount(-1);
    connect(breath_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal t = value.toReal();
        // Folds the loop into a way out and a way back: t = 0.25 and t = 0.75 both give half =
        // 0.5, which eases to 0.5 and yields an opacity of 1 - 0.65 * 0.5 = 0.675.
        const qreal half = t < 0.5 ? t * 2 : 2 - t * 2;
        breathOpacity_ = 1 - (1 - dimOpacity) * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(half);
        update();
    });
}

void StatusDot::setColor(const Color& color) {
    color_ = color;
    update();
}

void StatusDot::setPulsing(bool pulsing) {
    if (pulsing == pulsing_) {
        return;
    }
    pulsing_ = pulsing;
    updateBreathing();
    update();
}

void StatusDot::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

qreal StatusDot::currentOpacity() const {
    if (!pulsing_ || !dim_) {
        return 1;
    }
    // A dot that may dim but is not animating, as with a breath time of zero, holds the dim
    // opacity.
    return breath_->state() == QAbstractAnimation::Running ? breathOpacity_ : dimOpacity;
}

QSize StatusDot::sizeHint() const {
    const int side = int(std::ceil(metrics_.scaled(diameterPoints)));
    return {side, side};
}

void StatusDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show settles dim_, and it must do so before updateBreathing() reads it.
    if (!shownOnce_) {
        shownOnce_ = true;
        dim_ = pulsing_;
    }
    updateBreathing();
}

void StatusDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateBreathing();
}

void StatusDot::updateBreathing() {
    const int halfBreath = AnimationTiming::current().statusDotBreathMs;
    if (pulsing_ && dim_ && halfBreath > 0 && isVisible()) {
        // A running breath is left alone, so its duration does not change midway.
        if (breath_->state() != QAbstractAnimation::Running) {
            breath_->setDuration(2 * halfBreath);
            breath_->start();
        }
    } else {
        breath_->stop();
    }
}

void StatusDot::paintEvent(QPaintEvent*) {
    const qreal diameter = metrics_.scaled(diameterPoints);
    const QPointF centre = QRectF(rect()).center();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(currentOpacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_.resolved(SchemePalette::schemeOf(this)));
    painter.drawEllipse(QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter));
}

} // namespace velmo::app
