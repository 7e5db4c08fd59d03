#pragma once

#include "Components/Metrics.h"
#include "Markdown/MarkdownBlock.h"
#include "Markdown/MarkdownStream.h"

#include <QWidget>
#include <vector>

namespace velmo::app {

class BlockColumnLayout;

// Markdown as the answer engines write it (MarkdownParser's blocks), drawn as a column of one
// widget per block with every size derived from one base font size: headings, paragraphs, lists,
// code blocks (CodeBlockView), quotes and rules. Text that streams in at the end parses again
// only the blocks it can still change (MarkdownStream); a change keeps the widgets of the blocks
// that stayed the same and updates the others in place where the kind of block allows, so a
// piece costs the same however long the text has grown. The column takes the width it is offered
// and the height its blocks need.
class MarkdownView : public QWidget {
    Q_OBJECT

public:
    MarkdownView(const QString& markdown, qreal fontSize, QWidget* parent = nullptr);

    const QString& markdown() const { return stream_.text(); }
    // A text that goes on from the one shown is taken as text appended to it.
    void setMarkdown(const QString& markdown);
    void appendMarkdown(QStringView tail);
    qreal fontSize() const { return fontSize_; }
    void setFontSize(qreal fontSize);
    void setMetrics(const Metrics& metrics);

    const std::vector<core::MarkdownBlock>& blocks() const { return stream_.blocks(); }
    // The widget of the block at `index`, in the order of blocks().
    QWidget* blockView(qsizetype index) const { return views_.at(std::size_t(index)); }

    // The size of a heading's text, in points.
    static qreal headingPoints(qreal fontSize, int level);
    // The space between blocks, in points.
    static qreal blockSpacing(qreal fontSize) { return fontSize * 0.62; }

private:
    QWidget* makeView(const core::MarkdownBlock& block);
    // Shows `now` in the view of `before`; false when that view cannot show it.
    bool updateView(QWidget* view, const core::MarkdownBlock& before, const core::MarkdownBlock& now);
    // Brings the block widgets from `from` on in line with the parsed blocks.
    void showBlocks(std::size_t from);
    void rebuild();

    core::MarkdownStream stream_;
    qreal fontSize_;
    Metrics metrics_;
    BlockColumnLayout* column_;
    // The blocks the widgets show, one widget each.
    std::vector<core::MarkdownBlock> shown_;
    std::vector<QWidget*> views_;
};

} // namespace velmo::app
