/*
 * Compares the panel's present state with the wanted one and reports only a difference, so an
 * unchanged tick costs the caller nothing.
 */
#include "Overlay/PointerPassThrough.h"

namespace velmo::app {

bool PointerPassThrough::isInteractive(QPointF point, const QList<QRectF>& rects) {
    for (const QRectF& rect : rects) {
        const QRectF grown = rect.adjusted(-margin, -margin, margin, margin);
        if (point.x() >= grown.left() && point.x() <= grown.right() && point.y() >= grown.top() &&
            point.y() <= grown.bottom()) {
            return true;
        }
    }
    return false;
}

std::optional<bool> PointerPassThrough::decide(const Input& input, const QList<QRectF>& rects) {
    if (!input.isVisible) {
        return std::nullopt;
    }
    if (input.isDragging || input.isPickingPosition) {
        return input.ignoresMouse ? std::optional(false) : std::nullopt;
    }
    // Keeps a press that began on a piece with the panel when the pointer slides off it.
    if (input.buttonsDown && !input.ignoresMouse) {
        return std::nullopt;
    }
    const bool hit = isInteractive(input.pointer, rects);
    // Equal values mean a mismatch: ignoring with a hit yields false, taking without a hit yields
    // true.
    return input.ignoresMouse == hit ? std::optional(!hit) : std::nullopt;
}

} // namespace velmo::app
