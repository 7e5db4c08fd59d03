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

    static std::vector<MarkdownBlock> parse(QStringView markdown);
    // Removes links, bold, italics with asterisks and inline code, keeping their text.
    static QString stripInline(QStringView text);
    // The whole document as plain text: blocks separated by blank lines.
    static QString plainText(QStringView markdown);
};

} // namespace velmo::core
