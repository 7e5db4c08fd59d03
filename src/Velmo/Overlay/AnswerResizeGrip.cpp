/*
 * Turns left-button drags on the strip into dragged() signals with the distance from the press,
 * closed by one dragEnded(). pressedAt_ is set from press to release, and dragging_ only once the
 * threshold was passed, so a plain click emits nothing.
 */
#include "Overlay/AnswerResizeGrip.h"

#include "Components/ContinuousRoundedRect.h"
#include "Components/PlainToolTip.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace velmo::app {

AnswerResizeGrip::AnswerResizeGrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SizeVerCursor);
    setToolTip(plainToolTip(QStringLiteral("Drag to resize")));
    setAccessibleName(QStringLiteral("Resize answer panel"));
}

void AnswerResizeGrip::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QSize AnswerResizeGrip::sizeHint() const {
    return {metrics_.pixels(capsulePoints.width()), metrics_.pixels(heightPoints)};
}

void AnswerResizeGrip::paintEvent(QPaintEvent*) {
    const QSizeF capsule = metrics_.scaled(capsulePoints);
    const QPointF centre = QRectF(rect()).center();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::secondary().withOpacity(capsuleOpacity).resolved(SchemePalette::schemeOf(this)));
    painter.drawPath(ContinuousRoundedRect::path(
        QRectF(centre - QPointF(capsule.width(), capsule.height()) / 2, capsule), capsule.height() / 2));
}

void AnswerResizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Global, because the grip can move with the edge it resizes, which would shift positions
    // measured in the widget.
    pressedAt_ = event->globalPosition();
    dragging_ = false;
    event->accept();
}

void AnswerResizeGrip::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF moved = event->globalPosition() - *pressedAt_;
    // Only the start of a drag is held back: a move of (1, 1) is about 1.41 and ignored, while (0,
    // 2) starts it. After that smaller distances are reported too, so going back to the press
    // point emits 0.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < minimumDistance) {
        return;
    }
    dragging_ = true;
    emit dragged(moved.y());
}

void AnswerResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressedAt_.reset();
    if (dragging_) {
        dragging_ = false;
        emit dragEnded();
    }
}

} // namespace velmo::app
