#pragma once

#include "Markdown/MarkdownBlock.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace velmo::core {

// Reads the small, line-based subset of Markdown that the answer engines write. Forgiving: every
// input gives some list of blocks. Inline markup is not parsed, only removed for plain text.
// Pure and stateless; safe from any thread.
class MarkdownParser {
public:
    MarkdownParser() = delete;

    // Where a text's blocks are settled however it goes on: the start of its last line that no
    // open block reaches. Parsing the text from `length` on alone gives the blocks after the first
    // `blocks`.
    struct Settled {
        qsizetype length = 0;
        std::size_t blocks = 0;
    };

    static std::vector<MarkdownBlock> parse(QStringView markdown);
    static std::vector<MarkdownBlock> parse(QStringView markdown, Settled* settled);
    // Removes links, bold, italics with asterisks and inline code, keeping their text. Links are
    // removed in linear time; the other kinds by patterns whose work is bounded by the text's
    // length, past which the text keeps that kind of markup.
    static QString stripInline(QStringView text);
    // The whole document as plain text: blocks separated by blank lines. The bound on the work
    // of inline markup is the whole document's, not each block's.
    static QString plainText(QStringView markdown);
};

} // namespace velmo::core
