#include "Export/HTMLText.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using velmo::core::HTMLText;

namespace {

// Limits so small that every pass falls back to its linear scan.
constexpr velmo::core::text::RegularExpression::Limits scanOnly{1, 1};

void expectSame(const QString& matched, const QString& scanned, const char* what) {
    if (matched != scanned) {
        std::fprintf(stderr, "%s: the matchers gave\n%s\nthe scans gave\n%s\n", what, qUtf8Printable(matched),
                     qUtf8Printable(scanned));
        std::abort();
    }
}

} // namespace

// Pages and HTML files reduced to text. The matchers and their linear scans must agree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    expectSame(HTMLText::plainText(html), HTMLText::plainText(html, scanOnly), "plain text");
    expectSame(HTMLText::decodeEntities(html), HTMLText::decodeEntities(html, scanOnly), "entities");
    return 0;
}
