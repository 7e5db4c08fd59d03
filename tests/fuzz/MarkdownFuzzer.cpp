#include "Markdown/MarkdownParser.h"
#include "Text/RegularExpression.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using velmo::core::MarkdownParser;
using velmo::core::text::RegularExpression;

namespace {

// Inline markup removed by patterns alone, links included: what the scan for links must match
// wherever the link pattern finishes within its limits.
std::optional<QString> strippedByPatterns(const QString& text) {
    static const RegularExpression patterns[] = {
        RegularExpression(uR"(\[([^\]]+)\]\([^)]*\))"), RegularExpression(uR"(\*\*(.+?)\*\*)"),
        RegularExpression(uR"(__(.+?)__)"), RegularExpression(uR"(\*(.+?)\*)"),
        RegularExpression(uR"(`([^`]+)`)")};
    QString result = text;
    for (const RegularExpression& pattern : patterns) {
        const auto replaced = pattern.replaceAll(result, u"$1");
        if (!replaced) {
            return std::nullopt;
        }
        result = *replaced;
    }
    return result;
}

} // namespace

// Answers of the engines, as the chat view and the exporter read them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString markdown =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MarkdownParser::parse(markdown);
    MarkdownParser::plainText(markdown);
    const QString stripped = MarkdownParser::stripInline(markdown);
    const auto expected = strippedByPatterns(markdown);
    if (expected && *expected != stripped) {
        std::fprintf(stderr, "inline markup: the patterns gave\n%s\nstripInline gave\n%s\n",
                     qUtf8Printable(*expected), qUtf8Printable(stripped));
        std::abort();
    }
    return 0;
}
