#pragma once

#include "Settings/OverlayAnchor.h"

#include <optional>

namespace velmo::app {

// Which cell of the position picker is lit: the one under the pointer, or the current anchor's
// while the pointer is over none. A cell's leave clears the hover only while it is still that
// cell's, so the order of one cell's leave and the next one's enter does not matter.
class PickerHover {
public:
    void enter(core::OverlayAnchor anchor) { hovered_ = anchor; }
    void leave(core::OverlayAnchor anchor) {
        if (hovered_ == anchor) {
            hovered_.reset();
        }
    }
    std::optional<core::OverlayAnchor> hovered() const { return hovered_; }
    bool isHighlighted(core::OverlayAnchor anchor, core::OverlayAnchor current) const {
        return hovered_ ? *hovered_ == anchor : anchor == current;
    }

private:
    std::optional<core::OverlayAnchor> hovered_;
};

} // namespace velmo::app
