#pragma once

#include "Text/RegularExpression.h"

#include <QString>
#include <QStringView>

namespace velmo::core {

// Reduces an HTML page to readable plain text with its line structure (paragraphs, line breaks,
// bullet items) by a fixed series of pattern replacements; it is not an HTML parser.
//
// Every pass runs under the matcher's time and stack limits. A pass that hits a limit (a page of
// unclosed tags or comments, say) is redone by a linear scan with the same result, so a hostile
// page costs linear time and still yields text. Pages are cut at `maximumInputLength`.
// Pure and stateless; safe from any thread.
class HTMLText {
public:
    // UTF-16 code units (5 MiB).
    static constexpr qsizetype maximumInputLength = 5 * 1024 * 1024;

    HTMLText() = delete;

    static QString plainText(QStringView html);
    // The same, with the given matcher limits: small limits force the linear scans.
    static QString plainText(QStringView html, const text::RegularExpression::Limits& limits);

    // Decodes the named entities of the page text, decimal and hexadecimal character references,
    // and "&amp;" last. References to NUL or a non-character give U+FFFD.
    static QString decodeEntities(QStringView text);
    static QString decodeEntities(QStringView text, const text::RegularExpression::Limits& limits);
};

} // namespace velmo::core
