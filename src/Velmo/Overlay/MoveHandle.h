#pragma once

#include "Components/Metrics.h"

#include <QPointF>
#include <QWidget>
#include <optional>

namespace velmo::app {

// The toolbar's grip that moves the overlay: a symbol in a 26 × 30 point frame, all of which
// takes the pointer. A press released before the pointer went 6 points from where it was
// pressed is a tap; beyond that it is a drag, followed in global (screen) coordinates so that it
// goes on while the pointer is outside the overlay's input region, or the overlay moves under it.
class MoveHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr QSizeF frame{26, 30};
    static constexpr qreal symbolPoints = 12.5;
    // Screen points the pointer must travel for a drag.
    static constexpr qreal dragDistance = 6;

    explicit MoveHandle(QWidget* parent = nullptr);

    bool isDragging() const { return isDragging_; }
    void setMetrics(const Metrics& metrics);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void tapped();
    // The pointer's travel since the press, in screen points.
    void dragged(QPointF translation);
    void dragEnded(QPointF translation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Metrics metrics_;
    std::optional<QPointF> pressedAt_;
    bool isDragging_ = false;
};

} // namespace velmo::app
