#pragma once

#include "Components/Metrics.h"
#include "Markdown/MarkdownBlock.h"

#include <QWidget>
#include <vector>

namespace velmo::app {

class BlockColumnLayout;
class MarkdownText;
class TextLabel;

// A Markdown list: one row per item, indented by its nesting level, with the item's written
// number (or its position) for ordered lists and an accent bullet for unordered ones, right-aligned
// in a column of its own before the wrapped item text.
class MarkdownListView : public QWidget {
    Q_OBJECT

public:
    MarkdownListView(const core::MarkdownBlock::List& list, qreal fontSize, const Metrics& metrics,
                     QWidget* parent = nullptr);

    bool isOrdered() const { return ordered_; }
    // Another list of the same kind; rows whose item did not change are kept as they are.
    void setItems(const std::vector<core::MarkdownListItem>& items);

    // The marker of `item` at `position` in its list: "3." or "•".
    static QString marker(bool ordered, const core::MarkdownListItem& item, std::size_t position);
    // The indent of an item at `level`, and the marker column's least width, in points.
    static qreal indent(qreal fontSize, int level) { return fontSize * level * 1.2; }
    static qreal markerWidth(qreal fontSize, bool ordered) { return fontSize * (ordered ? 1.3 : 0.7); }

    qsizetype rowCount() const { return qsizetype(rows_.size()); }
    TextLabel* markerLabel(qsizetype row) const { return rows_.at(std::size_t(row)).marker; }
    MarkdownText* itemText(qsizetype row) const { return rows_.at(std::size_t(row)).text; }

private:
    struct Row {
        QWidget* widget;
        TextLabel* marker;
        MarkdownText* text;
    };

    Row makeRow(const core::MarkdownListItem& item, std::size_t position);
    void updateRow(const Row& row, const core::MarkdownListItem& item, std::size_t position);

    bool ordered_;
    std::vector<core::MarkdownListItem> items_;
    qreal fontSize_;
    Metrics metrics_;
    BlockColumnLayout* column_;
    std::vector<Row> rows_;
};

} // namespace velmo::app
