/*
 * Asks for exactly the height of its widget's size hint while leaving the width to the layout.
 */
#include "Components/SidewaysScrollArea.h"

namespace velmo::app {

SidewaysScrollArea::SidewaysScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The widget keeps the size it was last given, so fitWidget() must run again whenever its
    // content changes.
    setWidgetResizable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void SidewaysScrollArea::fitWidget() {
    if (widget()) {
        widget()->resize(widget()->sizeHint());
    }
    updateGeometry();
}

QSize SidewaysScrollArea::sizeHint() const {
    return {0, widget() ? widget()->sizeHint().height() : 0};
}

QSize SidewaysScrollArea::minimumSizeHint() const {
    return sizeHint();
}

} // namespace velmo::app
