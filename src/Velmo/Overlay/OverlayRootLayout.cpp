/*
 * Computes frames from sizes alone and keeps no state. layout() measures the panels' row, orders
 * the pieces for the anchor, drops the empty ones and sums up the column, which place() then puts
 * on the canvas. A last walk from the column's top downward gives each piece its frame.
 */
#include "Overlay/OverlayRootLayout.h"

#include <QList>
#include <algorithm>

namespace velmo::app {

namespace {

// A default QSizeF is -1 by -1, so a size that was never set counts as absent too.
bool present(QSizeF size) {
    return size.width() > 0 && size.height() > 0;
}

// The x of a block of `width` in a column of `columnWidth` starting at `left`.
qreal alignedX(core::OverlayAnchor anchor, qreal left, qreal columnWidth, qreal width) {
    // With left 14, a column 300 wide and a block 100 wide, x is 14 for -1, 114 for 0 and 214
    // otherwise.
    switch (core::horizontal(anchor)) {
    case -1:
        return left;
    case 0:
        return left + (columnWidth - width) / 2;
    default:
        return left + columnWidth - width;
    }
}

} // namespace

QRectF OverlayRootLayout::place(QSizeF canvas, core::OverlayAnchor anchor, QPointF offset, QSizeF size) {
    const qreal x = alignedX(anchor, padding, canvas.width() - 2 * padding, size.width());
    // On an 800 by 600 canvas a 200 by 100 block at the bottom right gets x = 14 + 772 - 200 = 586
    // and y = 600 - 14 - 100 = 486. The offset is added afterwards and not clamped, so it can take
    // the block past the canvas edge.
    const qreal y = core::isTop(anchor) ? padding : canvas.height() - padding - size.height();
    return QRectF(QPointF(x, y) + offset, size);
}

OverlayRootLayout::Frames OverlayRootLayout::layout(QSizeF canvas, core::OverlayAnchor anchor, double zoom,
                                                    QPointF offset, const Sizes& sizes) {
    const bool top = core::isTop(anchor);
    const qreal gap = spacing * zoom;

    // The panels' row: answer and transcript side by side.
    const bool transcriptLeft = core::horizontal(anchor) != -1;
    const bool hasAnswer = present(sizes.answer);
    const bool hasTranscript = present(sizes.transcript);
    // Stays invalid when both panels are absent, and the row is then dropped like any empty piece.
    QSizeF panels;
    if (hasAnswer || hasTranscript) {
        const qreal between = hasAnswer && hasTranscript ? gap : 0;
        panels = QSizeF(
            (hasAnswer ? sizes.answer.width() : 0) + between + (hasTranscript ? sizes.transcript.width() : 0),
            std::max(hasAnswer ? sizes.answer.height() : 0, hasTranscript ? sizes.transcript.height() : 0));
    }

    Frames frames;
    struct Item {
        QSizeF size;
        QRectF* frame;
    };
    // The row has no frame of its own; its null pointer tells the last loop to split it into
    // answer and transcript.
    QList<Item> items{{sizes.toolbar, &frames.toolbar},
                      {sizes.statusRows, &frames.statusRows},
                      {sizes.chat, &frames.chat},
                      {sizes.strip, &frames.strip},
                      {panels, nullptr}};
    if (!top) {
        std::reverse(items.begin(), items.end());
    }
    // Empty pieces must go before the gaps are counted. Heights of 40 and 30 at zoom 1 give 40 +
    // 30 + 6 = 76; with no pieces left, the max below keeps the gap count from becoming -1.
    items.removeIf([](const Item& item) { return !present(item.size); });

    qreal width = 0;
    qreal height = 0;
    for (const Item& item : items) {
        width = std::max(width, item.size.width());
        height += item.size.height();
    }
    height += gap * std::max<qsizetype>(0, items.size() - 1);
    frames.content = place(canvas, anchor, offset, QSizeF(width, height));

    qreal y = frames.content.top();
    for (const Item& item : items) {
        const QRectF frame(alignedX(anchor, frames.content.left(), width, item.size.width()), y,
                           item.size.width(), item.size.height());
        if (item.frame) {
            *item.frame = frame;
        } else {
            const auto inRow = [&](QSizeF size, qreal x) {
                // The lower panel keeps to the anchor's edge of the row: beside one 300 high, a
                // panel 200 high starts 100 below the row's top for a bottom anchor.
                const qreal rowY = top ? frame.top() : frame.bottom() - size.height();
                return QRectF(QPointF(x, rowY), size);
            };
            qreal x = frame.left();
            const auto next = [&](bool has, QSizeF size, QRectF* target) {
                if (has) {
                    *target = inRow(size, x);
                    x += size.width() + gap;
                }
            };
            if (transcriptLeft) {
                next(hasTranscript, sizes.transcript, &frames.transcript);
                next(hasAnswer, sizes.answer, &frames.answer);
            } else {
                next(hasAnswer, sizes.answer, &frames.answer);
                next(hasTranscript, sizes.transcript, &frames.transcript);
            }
        }
        y += item.size.height() + gap;
    }
    // Pieces left out keep a null frame, by which the caller can tell them.
    return frames;
}

} // namespace velmo::app
