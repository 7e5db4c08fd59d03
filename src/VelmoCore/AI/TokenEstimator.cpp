#include "AI/TokenEstimator.h"

#include "Text/TextRules.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

namespace velmo::core {

namespace {

constexpr double bytesPerToken = 3.4;

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The UTF-8 size of a text without surrogates, in a loop without branches that the compiler can
// vectorise; `surrogates` tells whether the text has any, for which the size is not exact.
qsizetype utf8SizeWithoutSurrogates(QStringView text, bool& surrogates) {
    qsizetype bytes = 0;
    bool seen = false;
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        bytes += 1 + qsizetype(c >= 0x80) + qsizetype(c >= 0x800);
        seen |= (c & 0xF800) == 0xD800;
    }
    surrogates = seen;
    return bytes;
}

// At most `bytes` UTF-8 bytes from the start (or the end) of the text. Each UTF-16 unit takes at least one
// byte, so only that many units, kept whole as characters, need encoding.
QByteArray utf8Head(const QString& text, qsizetype bytes) {
    qsizetype end = std::min(text.size(), bytes);
    if (end < text.size() && end > 0 && text[end - 1].isHighSurrogate()) {
        ++end;
    }
    const QByteArray head = QStringView(text).first(end).toUtf8();
    return head.first(std::min(bytes, head.size()));
}

QByteArray utf8Tail(const QString& text, qsizetype bytes) {
    qsizetype start = std::max<qsizetype>(text.size() - bytes, 0);
    if (start > 0 && text[start].isLowSurrogate()) {
        --start;
    }
    const QByteArray tail = QStringView(text).mid(start).toUtf8();
    return tail.last(std::min(bytes, tail.size()));
}

// Where the first whole line of a piece cut from the end begins, failing that its first whole
// word: the index of the line break or space before it, or -1.
qsizetype wordStart(QStringView piece) {
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (isLineBreak(piece[i])) {
            return i;
        }
    }
    return piece.indexOf(u' ');
}

bool fits(const QString& text, int tokens) {
    if (text.isEmpty()) {
        return true;
    }
    // Every UTF-16 unit takes at least one byte, so a long text is known not to fit without encoding it.
    if (std::ceil(static_cast<double>(text.size()) / bytesPerToken) > tokens) {
        return false;
    }
    return TokenEstimator::estimate(text) <= tokens;
}

} // namespace

int TokenEstimator::estimate(QStringView text) {
    if (text.isEmpty()) {
        return 0;
    }
    return static_cast<int>(std::ceil(static_cast<double>(utf8Length(text)) / bytesPerToken));
}

qsizetype TokenEstimator::utf8Length(QStringView text) {
    bool surrogates = false;
    if (const qsizetype size = utf8SizeWithoutSurrogates(text, surrogates); !surrogates) {
        return size;
    }
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            // Also a lone surrogate, which encodes as the replacement character.
            bytes += 3;
        }
    }
    return bytes;
}

qsizetype TokenEstimator::bytesForTokens(int tokens) {
    return static_cast<qsizetype>(tokens * bytesPerToken);
}

QString TokenEstimator::truncateHead(const QString& text, int tokens) {
    if (tokens < 1) {
        return QString();
    }
    if (fits(text, tokens)) {
        return text;
    }
    // A character cut in half decodes to the replacement character.
    QString piece = QString::fromUtf8(utf8Head(text, bytesForTokens(tokens)));
    for (qsizetype i = piece.size() - 1; i >= 0; --i) {
        if (piece[i] == u' ' || isLineBreak(piece[i])) {
            piece.truncate(i);
            break;
        }
    }
    return text::trimmed(piece) + QStringLiteral(" …");
}

QString TokenEstimator::truncateTail(const QString& text, int tokens) {
    if (tokens < 1) {
        return QString();
    }
    if (fits(text, tokens)) {
        return text;
    }
    // The cut is found on the text itself: a long transcript would otherwise be encoded, decoded
    // and copied several times over. Only the characters before the kept bytes are walked. Where
    // the encoding changes the text (a surrogate, a character cut in half with no word start after
    // it) the encoded piece is cut instead.
    const qsizetype bytes = bytesForTokens(tokens);
    bool surrogates = false;
    const qsizetype excess = utf8SizeWithoutSurrogates(text, surrogates) - bytes;
    qsizetype start = 0;
    for (qsizetype skipped = 0; !surrogates && skipped < excess; ++start) {
        skipped += utf8Length(QStringView(text).sliced(start, 1));
    }
    const qsizetype cut = surrogates ? -1 : wordStart(QStringView(text).sliced(start));
    if (cut < 0) {
        QString piece = QString::fromUtf8(utf8Tail(text, bytes));
        const qsizetype encodedCut = wordStart(piece);
        if (encodedCut >= 0) {
            piece.remove(0, encodedCut + 1);
        }
        return QStringLiteral("… ") + text::trimmed(piece);
    }
    QStringView kept = QStringView(text).sliced(start + cut + 1);
    // White space lies in the Basic Multilingual Plane, so code units can be tested one by one.
    while (!kept.isEmpty() && text::isWhitespaceOrNewline(kept.front().unicode())) {
        kept = kept.sliced(1);
    }
    while (!kept.isEmpty() && text::isWhitespaceOrNewline(kept.back().unicode())) {
        kept.chop(1);
    }
    QString result;
    result.reserve(kept.size() + 2);
    result += QStringLiteral("… ");
    result += kept;
    return result;
}

} // namespace velmo::core
