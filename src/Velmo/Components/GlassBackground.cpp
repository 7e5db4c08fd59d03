#include "Components/GlassBackground.h"

#include "Components/Color.h"
#include "Components/ContinuousRoundedRect.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>
#include <algorithm>

namespace velmo::app {

GlassBackground::GlassBackground(int opacity, qreal radius, QWidget* parent)
    : QWidget(parent), opacity_(std::clamp(opacity, 0, 100)), radius_(radius) {}

void GlassBackground::setOpacity(int percent) {
    opacity_ = std::clamp(percent, 0, 100);
    update();
}

void GlassBackground::setRadius(qreal radius) {
    radius_ = radius;
    update();
}

void GlassBackground::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    update();
}

void GlassBackground::paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, int opacity,
                            qreal radius, qreal hairline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Theme::glass(scheme), std::clamp(opacity, 0, 100) / 100.0));
    painter.drawPath(ContinuousRoundedRect::path(rect, radius));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::hairline(scheme), hairline));
    painter.drawPath(ContinuousRoundedRect::innerStrokePath(rect, radius, hairline));
    painter.restore();
}

void GlassBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), SchemePalette::schemeOf(this), opacity_, metrics_.scaled(radius_),
          metrics_.scaled(hairlineWidth));
}

} // namespace velmo::app
