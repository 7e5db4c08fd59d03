#pragma once

#include "Settings/OverlayAnchor.h"

#include <QWidget>

namespace velmo::app {

class PositionPicker;

// One cell of the position picker: a miniature of the overlay at the anchor's corner or edge,
// bright while lit. It tells the picker of the pointer entering, leaving and clicking it.
class PickerCell : public QWidget {
    Q_OBJECT

public:
    PickerCell(core::OverlayAnchor anchor, PositionPicker* picker);

    core::OverlayAnchor anchor() const { return anchor_; }
    bool isHighlighted() const;
    // The miniature's two blocks (bar, then body) in the cell's space.
    QList<QRectF> miniature() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    core::OverlayAnchor anchor_;
    PositionPicker* picker_;
};

} // namespace velmo::app
