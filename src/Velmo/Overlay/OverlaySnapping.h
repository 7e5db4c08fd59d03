#pragma once

#include "Settings/OverlayAnchor.h"

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace velmo::app {

// Where a dropped overlay settles: the anchor nearest to where its handle was dropped (thirds of
// the width, halves of the height), with offsets that keep the handle where it was, held to W/6
// sideways in the centre column, W/3 in a side column and H/2 up or down.
class OverlaySnapping {
public:
    struct Snap {
        core::OverlayAnchor anchor;
        double offsetX;
        double offsetY;
        bool operator==(const Snap&) const = default;
    };

    OverlaySnapping() = delete;

    // `handle` is the handle's frame on the canvas after zoom, offset and the drag. Nothing while
    // no handle frame is known or the canvas has no size.
    static std::optional<Snap> snap(const QRectF& handle, QSizeF canvas);
};

} // namespace velmo::app
