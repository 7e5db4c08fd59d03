#pragma once

#include <QPointF>
#include <optional>

namespace velmo::app {

// A drag that starts only once the pointer has moved 6 points from where it was pressed, in the
// overlay's space; from then on its translation is measured from the press.
class MoveGesture {
public:
    static constexpr qreal minimumDistance = 6;

    void press(QPointF position);
    // The translation once the drag has started; nothing before, or without a press.
    std::optional<QPointF> move(QPointF position);
    // Ends the press; true when it had become a drag.
    bool release();

    bool isDragging() const { return dragging_; }

private:
    std::optional<QPointF> start_;
    bool dragging_ = false;
};

} // namespace velmo::app
