/*
 * Keeps one row widget per list item and brings the rows in line with each new set of items. The
 * constructor fills the list through the same setItems that later updates use, and items_
 * remembers what the rows show so that unchanged ones can be skipped. The kind of list, the font
 * size and the metrics are fixed at construction; changing one takes a new view.
 */
#include "Components/MarkdownListView.h"

#include "Components/BlockColumnLayout.h"
#include "Components/MarkdownText.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"

#include <QHBoxLayout>

namespace velmo::app {

MarkdownListView::MarkdownListView(const core::MarkdownBlock::List& list, qreal fontSize,
                                   const Metrics& metrics, QWidget* parent)
    : QWidget(parent), ordered_(list.ordered), fontSize_(fontSize), metrics_(metrics),
      column_(new BlockColumnLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(metrics_.pixels(fontSize_ * 0.36));
    setItems(list.items);
}

QString MarkdownListView::marker(bool ordered, const core::MarkdownListItem& item, std::size_t position) {
    if (!ordered) {
        return QStringLiteral("\u2022");
    }
    // A written number wins; without one, the item at position 0 gets "1.".
    const qint64 number = item.number ? qint64(*item.number) : qint64(position) + 1;
    return QString::number(number) + u'.';
}

void MarkdownListView::setItems(const std::vector<core::MarkdownListItem>& items) {
    // Rows are matched by position: going from [a, b] to [a, c, d] keeps row 0, updates row 1 and
    // adds row 2. items_ must hold the old items until the loop is done.
    for (std::size_t position = 0; position < items.size(); ++position) {
        if (position >= rows_.size()) {
            rows_.push_back(makeRow(items[position], position));
            column_->addWidget(rows_.back().widget);
        } else if (items_[position] != items[position]) {
            updateRow(rows_[position], items[position], position);
        }
    }
    while (rows_.size() > items.size()) {
        // The marker and the text are children of the row widget and go with it.
        delete rows_.back().widget;
        rows_.pop_back();
    }
    items_ = items;
}

MarkdownListView::Row MarkdownListView::makeRow(const core::MarkdownListItem& item, std::size_t position) {
    auto* widget = new QWidget(this);
    auto* marker = new TextLabel(QString(), fontSize_, ordered_ ? QFont::Medium : QFont::Bold, widget);
    marker->setMetrics(metrics_);
    marker->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Only a minimum, so a long marker such as "100." can still widen its column.
    marker->setMinimumWidth(metrics_.pixels(markerWidth(fontSize_, ordered_)));
    if (ordered_) {
        marker->setTone(TextLabel::Tone::secondary);
    } else {
        marker->setColor(Theme::accent());
    }
    auto* text = new MarkdownText(QString(), fontSize_, QFont::Normal, widget);
    text->setMetrics(metrics_);
    text->setLineSpacing(fontSize_ * 0.2);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(widget);
    row->setSpacing(metrics_.pixels(7));
    row->addWidget(marker, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    const Row made{widget, marker, text};
    // Needs the row's layout in place, because updateRow sets the indent as its left margin.
    updateRow(made, item, position);
    return made;
}

void MarkdownListView::updateRow(const Row& row, const core::MarkdownListItem& item, std::size_t position) {
    row.marker->setText(marker(ordered_, item, position));
    row.widget->layout()->setContentsMargins(metrics_.pixels(indent(fontSize_, item.level)), 0, 0, 0);
    row.text->setMarkdown(item.text);
}

} // namespace velmo::app
