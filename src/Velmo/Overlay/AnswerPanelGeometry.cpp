/*
 * Limits a dragged body height at both ends, but a scroll offset only at the top.
 */
#include "Overlay/AnswerPanelGeometry.h"

#include <algorithm>

namespace velmo::app {

double AnswerPanelGeometry::draggedHeight(double start, double dy, bool anchoredAtTop, double zoom) {
    // From 400, dy 100 at zoom 2 gives 450 anchored at top, otherwise 350.
    const double delta = anchoredAtTop ? dy : -dy;
    const double z = zoom <= 0.1 ? 0.1 : zoom;
    return std::clamp(start + delta / z, minimumHeight, maximumHeight);
}

double AnswerPanelGeometry::scrollTarget(double offset, core::ScrollDirection direction) {
    const double step = direction == core::ScrollDirection::down ? scrollStep : -scrollStep;
    return std::max(0.0, offset + step);
}

} // namespace velmo::app
