#pragma once

#include <QPainterPath>
#include <QRectF>

namespace velmo::app {

// A rounded rectangle with continuous (smoothed) corners: each corner eases from the straight
// edge into a shorter circular arc instead of meeting a quarter circle abruptly. Small shapes
// lose smoothing before they lose radius, so a capsule stays a capsule.
class ContinuousRoundedRect {
public:
    ContinuousRoundedRect() = delete;

    static QPainterPath path(const QRectF& rect, qreal radius);
    // The path for a stroke of `lineWidth` that lies inside `rect`'s border.
    static QPainterPath innerStrokePath(const QRectF& rect, qreal radius, qreal lineWidth);
};

} // namespace velmo::app
