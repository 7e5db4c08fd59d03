#pragma once

#include "Markdown/MarkdownBlock.h"
#include "Markdown/MarkdownParser.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace velmo::core {

// The blocks of a Markdown text that grows at its end, as an answer streams in. Each piece is
// parsed together with the part of the text that more text can still change: from the start of
// the last line that no open block reaches (MarkdownParser::Settled) on. The blocks before it are
// kept, so a piece costs what the open blocks cost, not what the whole text does. The blocks are
// always those MarkdownParser::parse gives for the whole text.
class MarkdownStream {
public:
    explicit MarkdownStream(const QString& text = QString());

    const QString& text() const { return text_; }
    const std::vector<MarkdownBlock>& blocks() const { return blocks_; }

    // Returns the index of the first block that may differ from before.
    std::size_t append(QStringView tail);
    void setText(const QString& text);

private:
    void parseUnsettled();

    QString text_;
    std::vector<MarkdownBlock> blocks_;
    MarkdownParser::Settled settled_;
};

} // namespace velmo::core
