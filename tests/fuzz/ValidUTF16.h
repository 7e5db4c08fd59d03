#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace velmo::fuzz {

// Aborts unless every surrogate in `text` is half of a pair: a lone one is no character and
// turns into a replacement or a question mark wherever the text is encoded.
inline void expectValidUTF16(const QString& text, const char* what) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            std::fprintf(stderr, "%s: a lone surrogate U+%04X at %lld\n", what, unsigned(c.unicode()),
                         static_cast<long long>(i));
            std::abort();
        }
    }
}

} // namespace velmo::fuzz
