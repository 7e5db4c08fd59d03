/*
 * Lays widgets out in a column without stretching them to fill the height. Qt first asks for
 * measures, which are computed from the items that are not empty and then cached; setGeometry()
 * places the items from the top with the same height and width rules, so the measured and placed
 * heights agree. invalidate() drops the cached measures, and whatever changes the list of entries
 * must end in it.
 */
#include "Components/BlockColumnLayout.h"

#include <QWidget>
#include <algorithm>

namespace velmo::app {

BlockColumnLayout::BlockColumnLayout(QWidget* parent) : QLayout(parent) {}

BlockColumnLayout::~BlockColumnLayout() {
    // The layout owns its items but not the widgets in them, which belong to their parent widget.
    for (const Entry& entry : entries_) {
        delete entry.item;
    }
}

void BlockColumnLayout::insertWidget(int index, QWidget* widget) {
    // QLayout makes the item that keeps the widget's measures; it goes to the end, then into place.
    addWidget(widget);
    // The new last entry moves to index and the ones after it shift down: A, B, C, N with index 1
    // becomes A, N, B, C. The index must lie between 0 and the count before the insertion.
    std::rotate(entries_.begin() + index, entries_.end() - 1, entries_.end());
    invalidate();
}

void BlockColumnLayout::addItem(QLayoutItem* item) {
    // The empty rectangle means not placed yet.
    entries_.push_back({item, QRect()});
    invalidate();
}

int BlockColumnLayout::count() const {
    return int(entries_.size());
}

QLayoutItem* BlockColumnLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? entries_[std::size_t(index)].item : nullptr;
}

QLayoutItem* BlockColumnLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    // Ownership of the item passes to the caller; the layout's destructor no longer deletes it.
    QLayoutItem* item = entries_[std::size_t(index)].item;
    entries_.erase(entries_.begin() + index);
    invalidate();
    return item;
}

Qt::Orientations BlockColumnLayout::expandingDirections() const {
    return Qt::Horizontal;
}

bool BlockColumnLayout::hasHeightForWidth() const {
    if (hasHeightForWidth_) {
        return *hasHeightForWidth_;
    }
    hasHeightForWidth_ = std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) {
        return !entry.item->isEmpty() && entry.item->hasHeightForWidth();
    });
    return *hasHeightForWidth_;
}

int BlockColumnLayout::heightOf(const QLayoutItem& item, int width) {
    if (item.hasHeightForWidth()) {
        return item.heightForWidth(width);
    }
    // The hint is held between minimum and maximum, and the minimum wins if they conflict: hint
    // 30, minimum 40 gives 40.
    return std::max(item.minimumSize().height(),
                    std::min(item.sizeHint().height(), item.maximumSize().height()));
}

int BlockColumnLayout::widthOf(const QLayoutItem& item, int width) {
    const QWidget* widget = item.widget();
    return std::min(width, widget ? widget->maximumWidth() : item.maximumSize().width());
}

int BlockColumnLayout::gap() const {
    // A negative spacing counts as zero, so blocks do not overlap.
    return std::max(0, spacing());
}

int BlockColumnLayout::heightForWidth(int width) const {
    // A measured width of -1 means that nothing is cached. Only the last width is kept; asking for
    // another one measures again.
    if (width == measuredWidth_) {
        return measuredHeight_;
    }
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    int height = 0;
    int shown = 0;
    for (const Entry& entry : entries_) {
        // Empty items, such as hidden widgets, take neither height nor a gap.
        if (const QLayoutItem* item = entry.item; !item->isEmpty()) {
            height += heightOf(*item, widthOf(*item, inner));
            ++shown;
        }
    }
    // Gaps lie only between shown items: three of height 20 with a gap of 6 and no margins give 60
    // + 12 = 72.
    height += gap() * std::max(0, shown - 1) + margins.top() + margins.bottom();
    measuredWidth_ = width;
    measuredHeight_ = height;
    return height;
}

QSize BlockColumnLayout::sizeHint() const {
    if (sizeHint_) {
        return *sizeHint_;
    }
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const Entry& entry : entries_) {
        if (const QLayoutItem* item = entry.item; !item->isEmpty()) {
            const QSize hint = item->sizeHint();
            width = std::max(width, hint.width());
            height += hint.height();
            ++shown;
        }
    }
    const QMargins margins = contentsMargins();
    // Placed, the column hints at the width it was given: a parent asks for its height at its
    // hinted width, and that is then the width every block was measured at. The widest block's
    // wish would change with a long word streaming in and have every block laid out again.
    sizeHint_ = QSize(placedWidth_ > 0 ? placedWidth_ : width + margins.left() + margins.right(),
                      height + gap() * std::max(0, shown - 1) + margins.top() + margins.bottom());
    return *sizeHint_;
}

QSize BlockColumnLayout::minimumSize() const {
    if (minimumSize_) {
        return *minimumSize_;
    }
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const Entry& entry : entries_) {
        if (const QLayoutItem* item = entry.item; !item->isEmpty()) {
            const QSize minimum = item->minimumSize();
            width = std::max(width, minimum.width());
            height += minimum.height();
            ++shown;
        }
    }
    const QMargins margins = contentsMargins();
    minimumSize_ = QSize(width + margins.left() + margins.right(),
                         height + gap() * std::max(0, shown - 1) + margins.top() + margins.bottom());
    return *minimumSize_;
}

void BlockColumnLayout::setGeometry(const QRect& rect) {
    // The size hint contains the placed width, so it alone is dropped here; the other measures do
    // not depend on it.
    if (rect.width() != placedWidth_) {
        placedWidth_ = rect.width();
        sizeHint_.reset();
    }
    // Must come before contentsRect(), which is derived from the rectangle stored by this call.
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    int top = area.top();
    for (Entry& entry : entries_) {
        if (entry.item->isEmpty()) {
            continue;
        }
        const int width = widthOf(*entry.item, area.width());
        const QRect placed(area.left(), top, width, heightOf(*entry.item, width));
        // Both are compared, so an item that something else has moved since is put back in its
        // place.
        if (placed != entry.placed || placed != entry.item->geometry()) {
            entry.item->setGeometry(placed);
            entry.placed = placed;
        }
        top += placed.height() + gap();
    }
}

void BlockColumnLayout::invalidate() {
    // The height needs no reset, as it is read only when the width matches. placedWidth_ is kept
    // on purpose: the next size hint still names the width the column was given.
    measuredWidth_ = -1;
    hasHeightForWidth_.reset();
    sizeHint_.reset();
    minimumSize_.reset();
    QLayout::invalidate();
}

} // namespace velmo::app
