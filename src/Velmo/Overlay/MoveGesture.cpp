/*
 * Turns pointer positions into a drag's translation; once a drag has begun, coming back near the
 * press does not end it.
 */
#include "Overlay/MoveGesture.h"

#include <QLineF>

namespace velmo::app {

void MoveGesture::press(QPointF position) {
    start_ = position;
    dragging_ = false;
}

std::optional<QPointF> MoveGesture::move(QPointF position) {
    if (!start_) {
        return std::nullopt;
    }
    // A distance of 5 reports nothing; at 6 the drag starts, and its first translation already has
    // the full length of 6.
    if (!dragging_ && QLineF(*start_, position).length() < minimumDistance) {
        return std::nullopt;
    }
    dragging_ = true;
    return position - *start_;
}

bool MoveGesture::release() {
    const bool wasDragging = dragging_;
    start_.reset();
    dragging_ = false;
    return wasDragging;
}

} // namespace velmo::app
