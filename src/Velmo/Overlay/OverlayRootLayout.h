#pragma once

#include "Settings/OverlayAnchor.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace velmo::app {

// Where the overlay's pieces sit on the panel's canvas (origin top-left, y downward). The pieces
// form one column, 6 points apart, aligned by the anchor's column; the column is placed at the
// anchor's corner or edge of the canvas inset by 14 points and then moved by the offset. The
// pieces report their sizes already zoomed, so the column grows away from the anchor, which is
// zooming about it. A piece of empty size is left out, and so is the spacing around it.
class OverlayRootLayout {
public:
    static constexpr qreal padding = 14;
    static constexpr qreal spacing = 6;

    struct Sizes {
        QSizeF toolbar;
        QSizeF statusRows;
        QSizeF chat;
        QSizeF strip;
        QSizeF answer;
        QSizeF transcript;
    };

    struct Frames {
        QRectF toolbar;
        QRectF statusRows;
        QRectF chat;
        QRectF strip;
        QRectF answer;
        QRectF transcript;
        // The whole column.
        QRectF content;
    };

    OverlayRootLayout() = delete;

    // The column for the top anchors is toolbar, status rows, chat, strip, panels; for the bottom
    // anchors the reverse. The panels are a row: the transcript right of the answer for the left
    // anchors and left of it otherwise, both aligned to the anchor's row.
    static Frames layout(QSizeF canvas, core::OverlayAnchor anchor, double zoom, QPointF offset,
                         const Sizes& sizes);
    // One block of `size` (the hidden pill) placed like the column.
    static QRectF place(QSizeF canvas, core::OverlayAnchor anchor, QPointF offset, QSizeF size);
};

} // namespace velmo::app
