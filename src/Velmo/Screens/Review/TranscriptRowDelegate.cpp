/*
 * Measures, paints and hit-tests the turns of the transcript list. The three paths share the same
 * rectangles and the same line layout, so the height the list reserves, the glyphs drawn and the
 * offset found under the mouse agree; a change to one geometry helper changes them together.
 * Measured heights are cached by row number for one viewport width, so whoever changes, removes or
 * resets rows has to call the forget methods before the list lays out again. Painting also asks
 * the selection for the highlighted part of the row.
 */
#include "Screens/Review/TranscriptRowDelegate.h"

#include "Components/LocaleDates.h"
#include "Components/Metrics.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Screens/Review/ReviewCaptions.h"
#include "Screens/Review/TranscriptSelection.h"
#include "Screens/Review/TranscriptTurnsModel.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace velmo::app {

namespace {

const Metrics metrics;

QFont speakerFont() {
    return metrics.font(12, QFont::DemiBold);
}

// The system sans face has digits of equal width, so times line up.
QFont timeFont() {
    return metrics.font(10.5);
}

QFont textFont() {
    return metrics.font(TranscriptRowDelegate::textPoints);
}

// The speaker line, a gap of 1 and the time line. It is the least height of a row's content, so a
// turn of one short line still has room for both labels.
qreal speakerColumnHeight() {
    return QFontMetricsF(speakerFont()).height() + 1 + QFontMetricsF(timeFont()).height();
}

} // namespace

TranscriptRowDelegate::TranscriptRowDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), view_(view) {}

// Content is left-aligned and capped: a row 1000 wide leaves 944 between the insets and gets 760,
// while a row 300 wide gets 244. The floor of 62 + 12 + 40 = 114 keeps at least 40 for text in a
// very narrow view, where the content then runs past the row's edge.
QRectF TranscriptRowDelegate::contentRect(const QRect& row) {
    const qreal width = std::min(maxWidth, row.width() - 2 * inset);
    return {row.left() + inset, qreal(row.top()), std::max(width, speakerWidth + columnSpacing + 40),
            row.height() - rowSpacing};
}

// Moving the left edge also shrinks the width: in a row 1000 wide starting at 0, the text begins
// at 28 + 62 + 12 = 102 and is 760 - 74 = 686 wide.
QRectF TranscriptRowDelegate::textRect(const QRect& row, int index) {
    QRectF content = contentRect(row);
    if (index == 0)
        content.setTop(content.top() + topInset);
    content.setLeft(content.left() + speakerWidth + columnSpacing);
    return content;
}

// Lays the text out again just as it is painted, then finds the line by height and the character
// by x. A point above the text gives 0, and one below the last line is matched against that last
// line.
int TranscriptRowDelegate::textPosition(const QRect& row, const QModelIndex& index,
                                        const QPoint& point) const {
    const QRectF text = textRect(row, index.row());
    QTextLayout layout(index.data().toString(), textFont());
    layOut(layout, text.width());
    if (layout.lineCount() == 0)
        return 0;
    const qreal y = point.y() - text.top();
    if (y < 0)
        return 0;
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        // The gap of 3 under a line counts as part of that line, so no point between two lines
        // goes unmatched.
        if (y < layout.lineAt(i).y() + layout.lineAt(i).height() + lineSpacing) {
            line = layout.lineAt(i);
            break;
        }
    }
    return line.xToCursor(point.x() - text.left());
}

// Places the lines in `layout` from y = 0 and leaves them there for the caller to draw or
// hit-test. Words wider than the line break anywhere. Each line adds its gap, and the last gap is
// taken off again, so three lines count two gaps.
qreal TranscriptRowDelegate::layOut(QTextLayout& layout, qreal width) {
    const QFontMetricsF fonts(layout.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition({0, y});
        y += fonts.lineSpacing() + lineSpacing;
    }
    layout.endLayout();
    return std::max<qreal>(0, y - lineSpacing);
}

QSize TranscriptRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = view_->viewport()->width();
    // A new width can wrap each text differently, so the whole cache goes, not just this row.
    if (width != measuredWidth_) {
        heights_.clear();
        measuredWidth_ = width;
    }
    if (const auto known = heights_.constFind(index.row()); known != heights_.constEnd())
        return {width, *known};
    const QRectF content = contentRect(QRect(0, 0, width, 0));
    QTextLayout layout(index.data().toString(), textFont());
    const qreal text = layOut(layout, content.width() - speakerWidth - columnSpacing);
    const qreal above = index.row() == 0 ? topInset : 0;
    // Row 0 also carries the space above the list. With text 50.2 high, taller than the speaker
    // column, it needs 28 + 50.2 + 12 = 90.2, rounded up to 91 so that the fraction is not cut
    // off.
    const int height = int(std::ceil(above + std::max(text, speakerColumnHeight()) + rowSpacing));
    heights_.insert(index.row(), height);
    return {width, height};
}

// Enough when the row keeps its number. When rows shift, the cached heights belong to other turns
// and all of them must go.
void TranscriptRowDelegate::forget(int row) {
    heights_.remove(row);
}

void TranscriptRowDelegate::forgetAll() {
    heights_.clear();
}

void TranscriptRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Speaker, time and the volatile state are not offered through data(), so the row reads the
    // turn itself. With another model, such as a proxy, nothing is drawn.
    const auto* turns = qobject_cast<const TranscriptTurnsModel*>(index.model());
    if (!turns)
        return;
    const auto& turn = turns->turn(index.row());
    const ColorScheme scheme = SchemePalette::schemeOf(option.palette);
    QRectF content = contentRect(option.rect);
    if (index.row() == 0)
        content.setTop(content.top() + topInset);
    const QRectF text = textRect(option.rect, index.row());
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);

    // The speaker and time share the first baseline of the text, right-aligned in their column.
    const QFontMetricsF textMetrics(textFont());
    const QFontMetricsF speakerMetrics(speakerFont());
    // If the text's ascent were 13 and the speaker's 11.5, the label would start 1.5 lower than
    // the text's box.
    const qreal speakerTop = content.top() + textMetrics.ascent() - speakerMetrics.ascent();
    const QRectF speakerBox(content.left(), speakerTop, speakerWidth, speakerMetrics.height());
    painter->setFont(speakerFont());
    painter->setPen(
        (turn.speaker == core::Speaker::me ? Theme::accent() : Theme::primary()).resolved(scheme));
    painter->drawText(speakerBox, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                      ReviewCaptions::speakerLabel(turn.speaker));
    painter->setFont(timeFont());
    painter->setPen(Theme::tertiary().resolved(scheme));
    painter->drawText(QRectF(content.left(), speakerBox.bottom() + 1, speakerWidth, content.height()),
                      Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                      LocaleDates::shortTime(turn.startedAt));

    QTextLayout layout(turn.text, textFont());
    layOut(layout, text.width());
    // Set after the speaker and time are drawn, so a turn still being recognised fades in its text
    // alone.
    painter->setOpacity(textOpacity(turn.isVolatile));
    painter->setPen(Theme::primary().resolved(scheme));
    QList<QTextLayout::FormatRange> selected;
    if (const auto range = selection_ ? selection_->range(index.row()) : std::nullopt) {
        QTextLayout::FormatRange highlight;
        highlight.start = range->first;
        // The range ends before its second offset: 3 to 8 highlights 5 characters.
        highlight.length = range->second - range->first;
        // The active colours are used even when the window is inactive, so the selection looks the
        // same there.
        highlight.format.setBackground(option.palette.brush(QPalette::Active, QPalette::Highlight));
        highlight.format.setForeground(option.palette.brush(QPalette::Active, QPalette::HighlightedText));
        selected.append(highlight);
    }
    layout.draw(painter, text.topLeft(), selected);
    painter->restore();
}

} // namespace velmo::app
