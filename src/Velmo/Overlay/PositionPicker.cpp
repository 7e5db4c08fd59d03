/*
 * Lays out the cells and the hint, and gathers the outcomes in chosen(), which hands the callback
 * an anchor or nothing for a cancel. The cells call entered(), left() and chosen() as a friend and
 * read the hover back while painting. Choosing does not close or hide the picker here.
 */
#include "Overlay/PositionPicker.h"

#include "Components/PieceFrames.h"
#include "Overlay/PickerCell.h"
#include "Overlay/PickerHint.h"

#include <QKeyEvent>
#include <QPainter>

namespace velmo::app {

namespace {

using core::OverlayAnchor;

} // namespace

PositionPicker::PositionPicker(OverlayAnchor current, Choose choose, QWidget* parent)
    : QWidget(parent), current_(current), choose_(std::move(choose)) {
    PieceFrames::reportsPieceFrame(this);
    setFocusPolicy(Qt::StrongFocus);
    // The order matters: resizeEvent() places the cells by index, the first three in the top row.
    for (OverlayAnchor anchor :
         {OverlayAnchor::topLeft, OverlayAnchor::topCenter, OverlayAnchor::topRight,
          OverlayAnchor::bottomLeft, OverlayAnchor::bottomCenter, OverlayAnchor::bottomRight}) {
        cells_.append(new PickerCell(anchor, this));
    }
    hint_ = new PickerHint(hint, this);
}

PickerCell* PositionPicker::cell(OverlayAnchor anchor) const {
    for (PickerCell* cell : cells_) {
        if (cell->anchor() == anchor) {
            return cell;
        }
    }
    return nullptr;
}

void PositionPicker::resizeEvent(QResizeEvent*) {
    // Two rows of three cells sharing the canvas.
    for (int i = 0; i < cells_.size(); ++i) {
        const int column = i % 3;
        const int row = i / 3;
        const int left = width() * column / 3;
        const int top = height() * row / 2;
        // Each size is the next edge minus this one, so rounding leaves no gaps: a width of 1000
        // gives 333, 333 and 334.
        cells_[i]->setGeometry(left, top, width() * (column + 1) / 3 - left, height() * (row + 1) / 2 - top);
    }
    const QSize size = hint_->sizeHint();
    hint_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                       size.height());
    hint_->raise();
}

void PositionPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(dimOpacity * 255)));
}

void PositionPicker::keyPressEvent(QKeyEvent* event) {
    // Arrives only with keyboard focus, which the strong focus policy lets the picker take.
    if (event->key() == Qt::Key_Escape) {
        chosen(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PositionPicker::mouseReleaseEvent(QMouseEvent*) {
    chosen(std::nullopt);
}

void PositionPicker::entered(OverlayAnchor anchor) {
    hover_.enter(anchor);
    // Repaints them all, because entering one cell can also turn off the current anchor's cell or
    // the one lit before.
    for (PickerCell* cell : cells_) {
        cell->update();
    }
}

void PositionPicker::left(OverlayAnchor anchor) {
    hover_.leave(anchor);
    for (PickerCell* cell : cells_) {
        cell->update();
    }
}

void PositionPicker::chosen(std::optional<OverlayAnchor> anchor) {
    if (choose_) {
        choose_(anchor);
    }
}

} // namespace velmo::app
