#pragma once

#include "Models/EnumText.h"

#include <QString>
#include <optional>

namespace velmo::core {

// Where the floating overlay is attached: two rows (top, bottom) of three columns (left, centre,
// right). The stored names say "Center", the titles "centre".
enum class OverlayAnchor { topLeft, topCenter, topRight, bottomLeft, bottomCenter, bottomRight };

template <> struct EnumTable<OverlayAnchor> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<OverlayAnchor> cases[] = {
        {OverlayAnchor::topLeft, "topLeft"},           {OverlayAnchor::topCenter, "topCenter"},
        {OverlayAnchor::topRight, "topRight"},         {OverlayAnchor::bottomLeft, "bottomLeft"},
        {OverlayAnchor::bottomCenter, "bottomCenter"}, {OverlayAnchor::bottomRight, "bottomRight"},
    };
};

QString title(OverlayAnchor anchor);
bool isTop(OverlayAnchor anchor);
// The column: -1 left, 0 centre, +1 right.
int horizontal(OverlayAnchor anchor);
// The anchor a keyboard nudge leads to: the column moves by dx (held to the three columns), a
// positive dy picks the top row and a negative one the bottom row. Nothing when that is `anchor`.
std::optional<OverlayAnchor> moved(OverlayAnchor anchor, int dx, int dy);

} // namespace velmo::core
