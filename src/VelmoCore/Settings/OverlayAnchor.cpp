/*
 * Treats the six anchors as a grid of two rows and three columns. isTop() and horizontal() give an
 * anchor's row and column, and moved() works out the target pair and searches for the anchor that
 * has it.
 */
#include "Settings/OverlayAnchor.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(OverlayAnchor anchor) {
    switch (anchor) {
    case OverlayAnchor::topLeft:
        return u"Top left"_s;
    case OverlayAnchor::topCenter:
        return u"Top centre"_s;
    case OverlayAnchor::topRight:
        return u"Top right"_s;
    case OverlayAnchor::bottomLeft:
        return u"Bottom left"_s;
    case OverlayAnchor::bottomCenter:
        return u"Bottom centre"_s;
    case OverlayAnchor::bottomRight:
        return u"Bottom right"_s;
    }
    Q_UNREACHABLE();
}

bool isTop(OverlayAnchor anchor) {
    return anchor == OverlayAnchor::topLeft || anchor == OverlayAnchor::topCenter ||
           anchor == OverlayAnchor::topRight;
}

int horizontal(OverlayAnchor anchor) {
    switch (anchor) {
    case OverlayAnchor::topLeft:
    case OverlayAnchor::bottomLeft:
        return -1;
    case OverlayAnchor::topCenter:
    case OverlayAnchor::bottomCenter:
        return 0;
    case OverlayAnchor::topRight:
    case OverlayAnchor::bottomRight:
        return 1;
    }
    Q_UNREACHABLE();
}

std::optional<OverlayAnchor> moved(OverlayAnchor anchor, int dx, int dy) {
    // dx is held to ±2 first so that the sum cannot overflow; the result is the same.
    const int column = std::clamp(horizontal(anchor) + std::clamp(dx, -2, 2), -1, 1);
    // A dy of 0 keeps the row. From topLeft, dx 1 and dy -1 give column 0 and the bottom row, so
    // bottomCenter; from topRight, dx 1 and dy 0 lead back to topRight, so nothing.
    const bool top = dy > 0 || (dy == 0 && isTop(anchor));
    for (const OverlayAnchor candidate : allCases<OverlayAnchor>()) {
        if (isTop(candidate) == top && horizontal(candidate) == column) {
            return candidate == anchor ? std::nullopt : std::optional(candidate);
        }
    }
    // Each pair of row and column belongs to one anchor, so the loop returns before this point.
    Q_UNREACHABLE();
}

} // namespace velmo::core
