/*
 * Sorts one left-button press into a tap or a drag and paints the grip. The press stores its
 * global position in pressedAt_, moves are measured from it, and the release clears it and emits
 * either tapped or dragEnded. Moves and releases without a stored press go on to QWidget.
 */
#include "Overlay/MoveHandle.h"

#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

namespace velmo::app {

MoveHandle::MoveHandle(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(QStringLiteral("Move overlay"));
}

void MoveHandle::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    // A change of metrics_ changes sizeHint(), so the parent must be told to lay out again;
    // update() alone would only repaint at the old size.
    updateGeometry();
    update();
}

QSize MoveHandle::sizeHint() const {
    return {metrics_.pixels(frame.width()), metrics_.pixels(frame.height())};
}

void MoveHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = metrics_.scaled(SymbolImage::sideForFont(symbolPoints));
    SymbolImage::paint(painter, QRectF(QRectF(rect()).center() - QPointF(side, side) / 2, QSizeF(side, side)),
                       QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"),
                       Theme::primary().resolved(SchemePalette::schemeOf(this)));
}

void MoveHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressedAt_ = event->globalPosition();
    isDragging_ = false;
    event->accept();
}

void MoveHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF translation = event->globalPosition() - *pressedAt_;
    // The limit counts only until the drag starts: a travel of (3, 4) has length 5 and is ignored,
    // (6, 0) starts the drag. After that, moves back towards the press point are still reported.
    if (!isDragging_ && QLineF(QPointF(), translation).length() < dragDistance) {
        return;
    }
    if (!isDragging_) {
        isDragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    emit dragged(translation);
}

void MoveHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF translation = event->globalPosition() - *pressedAt_;
    // Both members are reset before the signals go out, so a slot that asks isDragging() already
    // gets false.
    pressedAt_.reset();
    if (isDragging_) {
        isDragging_ = false;
        setCursor(Qt::OpenHandCursor);
        emit dragEnded(translation);
    } else {
        emit tapped();
    }
}

} // namespace velmo::app
