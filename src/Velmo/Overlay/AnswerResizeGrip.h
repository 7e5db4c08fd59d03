#pragma once

#include "Components/Metrics.h"

#include <QPointF>
#include <QWidget>
#include <optional>

namespace velmo::app {

// The strip on the answer panel's outer edge that resizes its body: all of it takes the pointer,
// and a small capsule in its centre shows what it is for. A drag starts once the pointer moved
// 2 points on the screen; it reports the vertical distance from where it started, in screen
// points, while it goes on, and its end.
class AnswerResizeGrip : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal heightPoints = 12;
    static constexpr QSizeF capsulePoints{36, 4};
    static constexpr qreal capsuleOpacity = 0.45;
    static constexpr qreal minimumDistance = 2;

    explicit AnswerResizeGrip(QWidget* parent = nullptr);

    void setMetrics(const Metrics& metrics);
    QSize sizeHint() const override;

signals:
    void dragged(qreal dy);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Metrics metrics_;
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
};

} // namespace velmo::app
