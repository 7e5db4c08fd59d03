/*
 * Keeps the blocks of a growing text current by parsing again only from the settled offset. Both
 * ways of changing the text end in parseUnsettled(), which replaces the blocks past the settled
 * count.
 */
#include "Markdown/MarkdownStream.h"

#include <iterator>

namespace velmo::core {

MarkdownStream::MarkdownStream(const QString& text) {
    setText(text);
}

std::size_t MarkdownStream::append(QStringView tail) {
    // Read before parsing moves `settled_` on; blocks below this old count are untouched.
    const std::size_t kept = settled_.blocks;
    text_.append(tail);
    parseUnsettled();
    return kept;
}

void MarkdownStream::setText(const QString& text) {
    text_ = text;
    settled_ = {};
    parseUnsettled();
}

void MarkdownStream::parseUnsettled() {
    MarkdownParser::Settled further;
    std::vector<MarkdownBlock> open =
        MarkdownParser::parse(QStringView(text_).sliced(settled_.length), &further);
    blocks_.erase(blocks_.begin() + std::ptrdiff_t(settled_.blocks), blocks_.end());
    blocks_.insert(blocks_.end(), std::make_move_iterator(open.begin()), std::make_move_iterator(open.end()));
    // `further` is relative to the old settled point, hence the sums.
    settled_ = {settled_.length + further.length, settled_.blocks + further.blocks};
}

} // namespace velmo::core
