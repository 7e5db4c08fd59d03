#include "Markdown/MarkdownParser.h"

#include <QString>
#include <cstddef>
#include <cstdint>

using velmo::core::MarkdownParser;

// Answers of the engines, as the chat view and the exporter read them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString markdown =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MarkdownParser::parse(markdown);
    MarkdownParser::plainText(markdown);
    MarkdownParser::stripInline(markdown);
    return 0;
}
