/*
 * Keeps a column of child widgets in step with the blocks a Markdown stream parses. New text
 * enters the stream whole or as a tail, and showBlocks then reconciles the widgets from the first
 * block that may differ. views_, shown_ and the column share the index of the parsed blocks and
 * have their length again whenever showBlocks returns. A block that its widget cannot take over
 * gets a new widget from makeView. A change of font size or metrics replaces every widget but
 * parses nothing again.
 */
#include "Components/MarkdownView.h"

#include "Components/BlockColumnLayout.h"
#include "Components/CodeBlockView.h"
#include "Components/Divider.h"
#include "Components/MarkdownListView.h"
#include "Components/MarkdownQuoteView.h"
#include "Components/MarkdownText.h"

#include <QVBoxLayout>

namespace velmo::app {

namespace {

using core::MarkdownBlock;

// Points of space above a heading and around a rule.
constexpr qreal headingTopPadding = 2;
constexpr qreal rulePadding = 2;

} // namespace

MarkdownView::MarkdownView(const QString& markdown, qreal fontSize, QWidget* parent)
    : QWidget(parent), stream_(markdown), fontSize_(fontSize), column_(new BlockColumnLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(metrics_.pixels(blockSpacing(fontSize_)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Growing as text streams in repaints only what is new, not every block above it.
    setAttribute(Qt::WA_StaticContents);
    showBlocks(0);
}

qreal MarkdownView::headingPoints(qreal fontSize, int level) {
    // A base size of 10 gives 13.2 for level 1, 11.8 for level 2 and 10.6 for the deeper levels.
    if (level <= 1) {
        return fontSize * 1.32;
    }
    return fontSize * (level == 2 ? 1.18 : 1.06);
}

void MarkdownView::setMarkdown(const QString& markdown) {
    const QString& shown = stream_.text();
    if (markdown == shown) {
        return;
    }
    // Going from "abc" to "abcd" appends just "d". An empty shown text is a prefix of everything,
    // so the first text also arrives this way.
    if (markdown.startsWith(shown)) {
        // The tail is a view into the caller's string, not into the stream's own text, so it stays
        // valid while the stream grows.
        appendMarkdown(QStringView(markdown).sliced(shown.size()));
        return;
    }
    stream_.setText(markdown);
    // Even after a full parse, widgets whose block compares equal at the same index are kept.
    showBlocks(0);
}

void MarkdownView::appendMarkdown(QStringView tail) {
    if (tail.isEmpty()) {
        return;
    }
    showBlocks(stream_.append(tail));
}

void MarkdownView::showBlocks(std::size_t from) {
    const std::vector<MarkdownBlock>& blocks = stream_.blocks();
    // With three blocks shown, four parsed and `from` at 2, blocks 0 and 1 are not looked at,
    // block 2 is compared and block 3 gets a new widget.
    for (std::size_t index = from; index < blocks.size(); ++index) {
        if (index >= views_.size()) {
            views_.push_back(makeView(blocks[index]));
            column_->addWidget(views_.back());
            shown_.push_back(blocks[index]);
            continue;
        }
        if (shown_[index] == blocks[index]) {
            continue;
        }
        if (!updateView(views_[index], shown_[index], blocks[index])) {
            QWidget* replacement = makeView(blocks[index]);
            // Put in at the old widget's index, which moves the old one back by one; deleting that
            // one then closes the gap and keeps column and block indexes equal.
            column_->insertWidget(int(index), replacement);
            delete views_[index];
            views_[index] = replacement;
        }
        // Only now, since updateView compares against the block shown before.
        shown_[index] = blocks[index];
    }
    // A replacing text may have fewer blocks; the surplus widgets are at the end.
    while (views_.size() > blocks.size()) {
        delete views_.back();
        views_.pop_back();
        shown_.pop_back();
    }
}

void MarkdownView::setFontSize(qreal fontSize) {
    if (fontSize == fontSize_) {
        return;
    }
    fontSize_ = fontSize;
    rebuild();
}

void MarkdownView::setMetrics(const Metrics& metrics) {
    if (metrics == metrics_) {
        return;
    }
    metrics_ = metrics;
    rebuild();
}

// The children get the font size and metrics when they are made, and updateView passes on content
// only, so a change of either needs new widgets. With both lists empty, showBlocks makes one for
// each block the stream already holds.
void MarkdownView::rebuild() {
    for (QWidget* view : views_) {
        delete view;
    }
    views_.clear();
    shown_.clear();
    column_->setSpacing(metrics_.pixels(blockSpacing(fontSize_)));
    showBlocks(0);
}

QWidget* MarkdownView::makeView(const MarkdownBlock& block) {
    const auto paragraphText = [this](const QString& text) {
        auto* view = new MarkdownText(text, fontSize_, QFont::Normal, this);
        view->setMetrics(metrics_);
        view->setLineSpacing(fontSize_ * 0.22);
        return view;
    };
    if (const auto* heading = std::get_if<MarkdownBlock::Heading>(&block.value)) {
        auto* view =
            new MarkdownText(heading->text, headingPoints(fontSize_, heading->level), QFont::DemiBold, this);
        view->setMetrics(metrics_);
        view->setContentsMargins(0, metrics_.pixels(headingTopPadding), 0, 0);
        return view;
    }
    if (const auto* paragraph = std::get_if<MarkdownBlock::Paragraph>(&block.value)) {
        return paragraphText(paragraph->text);
    }
    if (const auto* list = std::get_if<MarkdownBlock::List>(&block.value)) {
        return new MarkdownListView(*list, fontSize_, metrics_, this);
    }
    if (const auto* code = std::get_if<MarkdownBlock::Code>(&block.value)) {
        auto* view = new CodeBlockView(code->language, code->text, fontSize_, this);
        view->setMetrics(metrics_);
        return view;
    }
    if (const auto* quote = std::get_if<MarkdownBlock::Quote>(&block.value)) {
        return new MarkdownQuoteView(quote->text, fontSize_, metrics_, this);
    }
    // A block of none of the kinds above is drawn as a rule.
    auto* rule = new QWidget(this);
    auto* column = new QVBoxLayout(rule);
    column->setContentsMargins(0, metrics_.pixels(rulePadding), 0, metrics_.pixels(rulePadding));
    column->addWidget(new Divider(1.0, rule));
    return rule;
}

bool MarkdownView::updateView(QWidget* view, const MarkdownBlock& before, const MarkdownBlock& now) {
    // The same kind on both sides means makeView built this view for that kind, which the
    // static_casts below rely on.
    if (before.value.index() != now.value.index()) {
        return false;
    }
    if (const auto* heading = std::get_if<MarkdownBlock::Heading>(&now.value)) {
        // The level sets the point size, which a MarkdownText takes only in its constructor, so a
        // heading going from level 2 to 3 needs a new widget.
        if (std::get<MarkdownBlock::Heading>(before.value).level != heading->level) {
            return false;
        }
        static_cast<MarkdownText*>(view)->setMarkdown(heading->text);
    } else if (const auto* paragraph = std::get_if<MarkdownBlock::Paragraph>(&now.value)) {
        static_cast<MarkdownText*>(view)->setMarkdown(paragraph->text);
    } else if (const auto* list = std::get_if<MarkdownBlock::List>(&now.value)) {
        auto* listView = static_cast<MarkdownListView*>(view);
        // A list view fixes its marker style when it is made, so a switch between bullets and
        // numbers cannot be done in place.
        if (listView->isOrdered() != list->ordered) {
            return false;
        }
        listView->setItems(list->items);
    } else if (const auto* code = std::get_if<MarkdownBlock::Code>(&now.value)) {
        static_cast<CodeBlockView*>(view)->setCode(code->language, code->text);
    } else if (const auto* quote = std::get_if<MarkdownBlock::Quote>(&now.value)) {
        static_cast<MarkdownQuoteView*>(view)->text()->setMarkdown(quote->text);
    }
    // A rule has no content to update and arrives here untouched.
    return true;
}

} // namespace velmo::app
