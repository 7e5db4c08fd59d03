#pragma once

#include "Live/ScrollDirection.h"

namespace velmo::app {

// The answer panel's arithmetic of resizing and scrolling, in points.
class AnswerPanelGeometry {
public:
    static constexpr double minimumHeight = 180;
    static constexpr double maximumHeight = 900;
    static constexpr double scrollStep = 200;

    AnswerPanelGeometry() = delete;

    // The body's height after the grip moved `dy` screen points down from where a drag that began at
    // `start` started. Anchored at the top the grip is below the body and dragging down makes it
    // taller; otherwise the grip is above it and dragging up does. The panel is drawn at `zoom`,
    // the drag is measured unscaled.
    static double draggedHeight(double start, double dy, bool anchoredAtTop, double zoom);
    // Where one scroll step from `offset` goes; never above the top.
    static double scrollTarget(double offset, core::ScrollDirection direction);
};

} // namespace velmo::app
