/*
 * Renders the widget into a pixmap and paints it faded and scaled about the middle of its bounds;
 * set() stores both values and requests the repaint in which draw() uses them.
 */
#include "Overlay/FadeEffect.h"

#include <QPainter>

namespace velmo::app {

FadeEffect::FadeEffect(QObject* parent) : QGraphicsEffect(parent) {}

void FadeEffect::set(qreal opacity, qreal scale) {
    if (opacity == opacity_ && scale == scale_) {
        return;
    }
    opacity_ = opacity;
    scale_ = scale;
    update();
}

void FadeEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QPointF centre = QRectF(sourceBoundingRect(Qt::LogicalCoordinates)).center();
    painter->save();
    // Multiplied with the painter's own opacity: 0.5 on a painter already at 0.5 gives 0.25.
    painter->setOpacity(painter->opacity() * opacity_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace velmo::app
