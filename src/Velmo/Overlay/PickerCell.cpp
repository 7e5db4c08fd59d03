/*
 * Draws one cell of the position picker and passes its pointer events on to the picker. Entering
 * and leaving change the hover that the cells share in the picker, which then repaints them;
 * painting asks back through isHighlighted(), so a cell keeps no lit flag of its own. A left click
 * ends in the picker's chosen() with this cell's anchor.
 */
#include "Overlay/PickerCell.h"

#include "Components/ContinuousRoundedRect.h"
#include "Overlay/PositionPicker.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace velmo::app {

namespace {

constexpr qreal inset = 22;
constexpr qreal blockWidth = 150;
constexpr qreal barHeight = 16;
constexpr qreal bodyHeight = 70;
constexpr qreal blockSpacing = 5;
constexpr qreal blockRadius = 7;

// A cell is pressed like a button.
QAccessibleInterface* accessibleCell(const QString& className, QObject* object) {
    if (className == QLatin1String(PickerCell::staticMetaObject.className()) && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Button);
    }
    return nullptr;
}

} // namespace

PickerCell::PickerCell(core::OverlayAnchor anchor, PositionPicker* picker)
    : QWidget(picker), anchor_(anchor), picker_(picker) {
    // The static runs the installation once, with the first cell built, so further cells add no
    // second factory.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleCell);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(core::title(anchor));
    setCursor(Qt::PointingHandCursor);
}

bool PickerCell::isHighlighted() const {
    return picker_->hover().isHighlighted(anchor_, picker_->current());
}

QList<QRectF> PickerCell::miniature() const {
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qreal height = barHeight + blockSpacing + bodyHeight;
    qreal x = area.left();
    // 0 is the centre and 1 the right; the rest stay at the left. In a cell 640 wide the area runs
    // from 22 to 618, so x is 245, 468 or 22.
    if (core::horizontal(anchor_) == 0) {
        x = area.center().x() - blockWidth / 2;
    } else if (core::horizontal(anchor_) == 1) {
        x = area.right() - blockWidth;
    }
    const bool top = core::isTop(anchor_);
    const qreal y = top ? area.top() : area.bottom() - height;
    // The bar lies on the outer side, towards the screen's edge. In a bottom cell 540 high, the
    // body starts at 427 and the bar at 502, ending at 518.
    const QRectF bar(x, top ? y : y + bodyHeight + blockSpacing, blockWidth, barHeight);
    const QRectF body(x, top ? y + barHeight + blockSpacing : y, blockWidth, bodyHeight);
    return {bar, body};
}

void PickerCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool lit = isHighlighted();
    // Nearly invisible when not lit, so that the whole cell still takes the pointer.
    painter.fillRect(rect(), QColor(255, 255, 255, lit ? qRound(0.1 * 255) : 1));
    painter.setOpacity(lit ? 1.0 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, qRound(0.85 * 255)));
    for (const QRectF& block : miniature()) {
        painter.drawPath(ContinuousRoundedRect::path(block, blockRadius));
    }
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, qRound(0.16 * 255)), 0.5));
    // The quarter-point inset keeps the 0.5 wide stroke inside the cell, where it is not clipped.
    painter.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
}

void PickerCell::enterEvent(QEnterEvent*) {
    picker_->entered(anchor_);
}

void PickerCell::leaveEvent(QEvent*) {
    picker_->left(anchor_);
}

void PickerCell::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the cell that got the press, so a press dragged off the cell chooses
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        picker_->chosen(anchor_);
    }
}

} // namespace velmo::app
