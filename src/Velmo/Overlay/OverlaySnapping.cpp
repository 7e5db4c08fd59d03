/*
 * Turns the centre of a dropped handle into an anchor and the offset from where the handle would
 * rest at that anchor. It works from its arguments alone.
 */
#include "Overlay/OverlaySnapping.h"

#include "Overlay/OverlayRootLayout.h"

#include <algorithm>

namespace velmo::app {

std::optional<OverlaySnapping::Snap> OverlaySnapping::snap(const QRectF& handle, QSizeF canvas) {
    const qreal w = canvas.width();
    const qreal h = canvas.height();
    if (handle == QRectF() || w <= 0 || h <= 0) {
        return std::nullopt;
    }
    constexpr qreal padding = OverlayRootLayout::padding;
    const QPointF centre = handle.center();

    int column = 1;
    qreal targetX = w / 2;
    if (centre.x() < w / 3) {
        column = 0;
        targetX = handle.width() / 2 + padding;
    } else if (centre.x() > 2 * w / 3) {
        column = 2;
        targetX = w - padding - handle.width() / 2;
    }
    const int row = centre.y() < h / 2 ? 0 : 1;
    const qreal targetY = row == 0 ? handle.height() / 2 + padding : h - padding - handle.height() / 2;

    // Row by row with three columns each: row 1 and column 2 give index 5, bottomRight.
    static constexpr core::OverlayAnchor anchors[] = {
        core::OverlayAnchor::topLeft,    core::OverlayAnchor::topCenter,    core::OverlayAnchor::topRight,
        core::OverlayAnchor::bottomLeft, core::OverlayAnchor::bottomCenter, core::OverlayAnchor::bottomRight};
    // On a canvas 1200 wide, a centre at x 500 is in the middle column: targetX is 600 and offsetX
    // -100, within the limit of 200.
    const qreal limitX = column == 1 ? w / 6 : w / 3;
    return Snap{anchors[row * 3 + column], std::clamp(centre.x() - targetX, -limitX, limitX),
                std::clamp(centre.y() - targetY, -h / 2, h / 2)};
}

} // namespace velmo::app
