#pragma once

#include <QHash>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QTextLayout;

namespace velmo::app {
class TranscriptSelection;
}

namespace velmo::app {

// Draws one turn of the review's transcript: a 62-point column with the
// speaker ("You" in the accent colour, "Them" in the primary one) over the time of day, and the
// text at 13.5 points with 3 points between lines, at 60 % opacity while still being recognised.
// Rows span the view's width, their content inset `inset` points at the sides and at most
// `maxWidth` wide; heights are kept per row for the width they were measured at. The selected part
// of the text is drawn in the palette's highlight.
class TranscriptRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr qreal inset = 28;
    // Above the first row, which scrolls with the rows.
    static constexpr qreal topInset = 28;
    static constexpr qreal maxWidth = 760;
    static constexpr qreal speakerWidth = 62;
    static constexpr qreal columnSpacing = 12;
    static constexpr qreal rowSpacing = 12;
    static constexpr qreal textPoints = 13.5;
    static constexpr qreal lineSpacing = 3;
    static constexpr qreal volatileOpacity = 0.6;

    explicit TranscriptRowDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Forgets the measured height of a row whose turn changed.
    void forget(int row);
    void forgetAll();
    // The selection whose characters the rows draw highlighted.
    void setSelection(const TranscriptSelection* selection) { selection_ = selection; }
    // The offset in the row's text nearest to `point`, for the row drawn in `row`.
    int textPosition(const QRect& row, const QModelIndex& index, const QPoint& point) const;
    // The opacity the row's text is drawn at.
    static qreal textOpacity(bool isVolatile) { return isVolatile ? volatileOpacity : 1.0; }

private:
    // The text laid out at `width`; returns its height.
    static qreal layOut(QTextLayout& layout, qreal width);
    static QRectF contentRect(const QRect& row);
    // Where the row's text starts and how wide it is.
    static QRectF textRect(const QRect& row, int index);

    QAbstractItemView* view_;
    const TranscriptSelection* selection_ = nullptr;
    mutable QHash<int, int> heights_;
    mutable int measuredWidth_ = -1;
};

} // namespace velmo::app
