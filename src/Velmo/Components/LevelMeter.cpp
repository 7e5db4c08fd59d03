/*
 * Paints an input level as a bar whose fill moves towards the latest reading. setLevel stores the
 * reading, updates the accessible text and either jumps to the new fill or starts the animation.
 * The animation writes shownFill_ and asks for a repaint, and paintEvent takes the fill from that
 * field.
 */
#include "Components/LevelMeter.h"

#include "Components/AnimationTiming.h"
#include "Components/LevelMeterScale.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace velmo::app {

LevelMeter::LevelMeter(const Color& color, QWidget* parent)
    : QWidget(parent), color_(color), animation_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Input level"));
    setAccessibleDescription(QStringLiteral("0 percent"));
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shownFill_ = value.toReal();
        update();
    });
}

void LevelMeter::setLevel(float level) {
    level_ = level;
    // The accessible text gives the new reading at once, not the animated value.
    setAccessibleDescription(QStringLiteral("%1 percent").arg(LevelMeterScale::percent(level)));
    const qreal target = LevelMeterScale::fill(level);
    animation_->stop();
    const int duration = AnimationTiming::current().levelChangeMs;
    // With no duration, or while hidden, there is nothing to animate, so the fill takes its target
    // straight away.
    if (duration <= 0 || !isVisible()) {
        shownFill_ = target;
        update();
        return;
    }
    animation_->setDuration(duration);
    // Starting from the fill now drawn avoids a jump when a reading arrives halfway through the
    // last animation.
    animation_->setStartValue(shownFill_);
    animation_->setEndValue(target);
    animation_->start();
}

void LevelMeter::setColor(const Color& color) {
    color_ = color;
    update();
}

void LevelMeter::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QSize LevelMeter::sizeHint() const {
    return {metrics_.pixels(60), metrics_.pixels(barPoints)};
}

QSize LevelMeter::minimumSizeHint() const {
    return {metrics_.pixels(LevelMeterScale::minimumFillPoints), metrics_.pixels(barPoints)};
}

void LevelMeter::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const qreal height = metrics_.scaled(barPoints);
    const QRectF bar(0, (this->height() - height) / 2, width(), height);
    const qreal radius = height / 2;
    // At least the sliver, at most the bar: with unscaled metrics a bar 100 wide fills 50 at 0.5
    // and 2 at 0, while a bar 1 wide fills 1.
    const qreal fillWidth = std::min<qreal>(
        bar.width(), std::max(bar.width() * shownFill_, metrics_.scaled(LevelMeterScale::minimumFillPoints)));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Theme::secondary().resolved(scheme), 0.18));
    painter.drawRoundedRect(bar, radius, radius);
    painter.setBrush(color_.resolved(scheme));
    // The fill grows from the leading edge.
    const qreal x = isRightToLeft() ? bar.right() - fillWidth : bar.left();
    painter.drawRoundedRect(QRectF(x, bar.top(), fillWidth, height), radius, radius);
}

} // namespace velmo::app
