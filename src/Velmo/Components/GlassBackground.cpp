/*
 * Paints a translucent rounded panel with a hairline, either straight into a caller's painter
 * through the static paint or as a widget that keeps the result as an image. The setters only
 * store a value and ask for a repaint. paintEvent then gathers what the drawing depends on into a
 * Look and compares it with the look of the kept picture and that of the previous paint, so the
 * picture is replaced by comparison and no setter has to drop it.
 */
#include "Components/GlassBackground.h"

#include "Components/Color.h"
#include "Components/ContinuousRoundedRect.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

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
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    Look look;
    look.size = size();
    look.pixelRatio = devicePixelRatioF();
    look.scheme = scheme;
    look.glass = Theme::glass(scheme).rgba();
    look.hairlineColor = Theme::hairline(scheme).rgba();
    look.opacity = opacity_;
    look.radius = metrics_.scaled(radius_);
    look.hairline = metrics_.scaled(hairlineWidth);
    // At a fractional pixel ratio the widget may start between device pixels, where a copy would
    // be resampled. A panel that has just changed (one growing with its content) is painted as it
    // is: its picture is made once it paints twice alike.
    const bool settled = look == lastLook_;
    // Stored before the early return below, or a changed panel would never count as settled. After
    // growing from 200 to 210 wide, the first paint draws directly, the second makes the picture
    // and later ones copy it.
    lastLook_ = look;
    if (look.pixelRatio != std::floor(look.pixelRatio) || (!(look == look_) && !settled)) {
        paint(painter, QRectF(rect()), look.scheme, look.opacity, look.radius, look.hairline);
        return;
    }
    if (!(look == look_)) {
        // The ratio is whole here, so the cast loses nothing: 200 by 100 at ratio 2 makes 400 by
        // 200 pixels.
        picture_ = QImage(look.size * int(look.pixelRatio), QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(look.pixelRatio);
        // A new QImage holds undefined pixels, which would show through the translucent plate and
        // around its corners.
        picture_.fill(Qt::transparent);
        QPainter picture(&picture_);
        paint(picture, QRectF(rect()), look.scheme, look.opacity, look.radius, look.hairline);
        look_ = look;
    }
    // Clipped to the repainted part.
    painter.drawImage(QPointF(0, 0), picture_);
}

} // namespace velmo::app
