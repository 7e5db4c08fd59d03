#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

namespace velmo::app {

// Whether the overlay panel takes the pointer, decided thirty times a second while it may: always while the
// overlay is dragged or a position is picked; kept while a button pressed on a piece is held;
// otherwise exactly while the pointer is within 2 points of an interactive piece.
class PointerPassThrough {
public:
    static constexpr qreal margin = 2;

    struct Input {
        bool isVisible = false;
        bool isDragging = false;
        bool isPickingPosition = false;
        bool buttonsDown = false;
        // The panel's current state: it lets the pointer through.
        bool ignoresMouse = true;
        // The pointer in the overlay's space (origin top-left of the panel, y downward).
        QPointF pointer;
    };

    PointerPassThrough() = delete;

    // True when `point` lies within `margin` of one of `rects`.
    static bool isInteractive(QPointF point, const QList<QRectF>& rects);
    // The new pass-through state when it has to change; nothing when it stays.
    static std::optional<bool> decide(const Input& input, const QList<QRectF>& rects);
};

} // namespace velmo::app
