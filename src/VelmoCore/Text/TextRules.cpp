/*
 * Unicode-aware text helpers: trimming, counting and cutting by grapheme cluster, canonical
 * comparison, and splitting into lowercase words. Trimming and word splitting walk code points,
 * joining surrogate pairs by hand. The grapheme functions share one visitor over an ICU break
 * iterator kept for each thread, and comparison goes through nfc(). Offsets and sizes are in
 * UTF-16 code units throughout, and results are returned as copies.
 */
#include "Text/TextRules.h"

#include "Text/IcuString.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <vector>

namespace velmo::core::text {

namespace {

bool isSpaceSeparator(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// Moves begin and end inward while the predicate holds, then copies what lies between: "  a " ends
// with begin 2 and end 3. Text that is trimmed entirely leaves begin equal to end and gives an
// empty string.
template <typename Predicate> QString trimmedBy(QStringView text, Predicate shouldTrim) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        char32_t c = text[begin].unicode();
        qsizetype width = 1;
        // An unpaired surrogate fails this test and is passed to the predicate as a single unit.
        if (QChar::isHighSurrogate(c) && begin + 1 < end && text[begin + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[begin], text[begin + 1]);
            width = 2;
        }
        if (!shouldTrim(c)) {
            break;
        }
        begin += width;
    }
    while (end > begin) {
        char32_t c = text[end - 1].unicode();
        qsizetype width = 1;
        // Bounding by begin keeps the backward scan from pairing with a unit the forward scan
        // already removed.
        if (QChar::isLowSurrogate(c) && end - 2 >= begin && text[end - 2].isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text[end - 2], text[end - 1]);
            width = 2;
        }
        if (!shouldTrim(c)) {
            break;
        }
        end -= width;
    }
    return text.mid(begin, end - begin).toString();
}

// Calls `visit` with the end of each extended grapheme cluster of `text` in turn, until it returns
// false: a caller that needs only the first clusters scans no further.
template <typename Visit> void visitGraphemeEnds(QStringView text, Visit visit) {
    if (text.isEmpty()) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Created once per thread, since a break iterator carries its text and position and cannot be
    // shared by concurrent calls.
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!iterator) {
        // Without an iterator each code unit counts as its own cluster.
        for (qsizetype i = 1; i <= text.size() && visit(i); ++i) {
        }
        return;
    }
    // Through a UText: setting a UnicodeString copies the whole text into the iterator.
    UText source = UTEXT_INITIALIZER;
    utext_openUChars(&source, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    iterator->setText(&source, status);
    if (U_FAILURE(status)) {
        utext_close(&source);
        return;
    }
    iterator->first();
    for (int32_t p = iterator->next(); p != icu::BreakIterator::DONE && visit(qsizetype(p));
         p = iterator->next()) {
    }
    // The iterator must not keep a reference to the text beyond this call.
    iterator->setText(icu::UnicodeString());
    utext_close(&source);
}

// Boundaries of the extended grapheme clusters of `text`, starting with 0 and ending with its size.
std::vector<qsizetype> graphemeBoundaries(QStringView text) {
    std::vector<qsizetype> bounds{0};
    visitGraphemeEnds(text, [&](qsizetype end) {
        bounds.push_back(end);
        return true;
    });
    return bounds;
}

const icu::Normalizer2* nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this instance, so it is never deleted here.
    static const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

} // namespace

bool isWhitespaceOrNewline(char32_t c) {
    // The listed controls and the line and paragraph separators are not in the space separator
    // category, so they are tested by value.
    return c == '\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 ||
           isSpaceSeparator(c);
}

bool isHorizontalWhitespace(char32_t c) {
    return c == '\t' || isSpaceSeparator(c);
}

QString trimmed(QStringView text) {
    return trimmedBy(text, isWhitespaceOrNewline);
}

QString trimmedHorizontal(QStringView text) {
    return trimmedBy(text, isHorizontalWhitespace);
}

// Removes from both ends any code point found in characters, which is a set and not a sequence.
QString trimmedOf(QStringView text, QStringView characters) {
    // Code points, so that no text is built per tested character.
    const QList<uint> set = characters.toUcs4();
    return trimmedBy(text, [&set](char32_t c) { return set.contains(uint(c)); });
}

qsizetype graphemeCount(QStringView text) {
    // Below U+0300 nothing combines or extends, and only CR LF joins two code units.
    qsizetype crlf = 0;
    bool simple = true;
    for (qsizetype i = 0; i < text.size() && simple; ++i) {
        const char16_t c = text[i].unicode();
        simple = c < 0x0300;
        // Each CR LF pair is two units but one cluster: "a", CR, LF, "b" has size 4 and one pair,
        // so the count is 3.
        crlf += c == u'\n' && i > 0 && text[i - 1] == u'\r';
    }
    if (simple) {
        return text.size() - crlf;
    }
    qsizetype count = 0;
    visitGraphemeEnds(text, [&](qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString graphemePrefix(QStringView text, qsizetype count) {
    if (count <= 0) {
        return {};
    }
    qsizetype end = 0;
    qsizetype seen = 0;
    // Stops at the end of the wanted cluster: for "abc" and count 2 the visitor sees 1 and 2, then
    // returns false. If the text has fewer clusters, end stays at the last one and the whole text
    // is returned.
    visitGraphemeEnds(text, [&](qsizetype next) {
        end = next;
        return ++seen < count;
    });
    return text.first(end).toString();
}

QString graphemeSuffix(QStringView text, qsizetype count) {
    if (count <= 0) {
        return {};
    }
    const auto bounds = graphemeBoundaries(text);
    const auto last = static_cast<qsizetype>(bounds.size()) - 1;
    // For "abcd" and count 2 the bounds are 0 to 4 and last is 4, so the cut starts at bounds[2]
    // and gives "cd". The min keeps a larger count from going below index 0, which returns the
    // whole text.
    return text.sliced(bounds[static_cast<std::size_t>(last - std::min(count, last))]).toString();
}

QStringList graphemes(QStringView text) {
    const auto bounds = graphemeBoundaries(text);
    QStringList result;
    result.reserve(static_cast<qsizetype>(bounds.size()) - 1);
    for (std::size_t i = 1; i < bounds.size(); ++i) {
        result.append(text.sliced(bounds[i - 1], bounds[i] - bounds[i - 1]).toString());
    }
    return result;
}

// Falls back to the unchanged text when ICU has no normalizer or reports an error, so callers
// always get a string.
QString nfc(QStringView text) {
    const auto* normalizer = nfcNormalizer();
    if (!normalizer) {
        return text.toString();
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source = icuAlias(text);
    // Text already in NFC skips the normalizing pass. The alias is enough because source is only
    // read.
    if (normalizer->isNormalized(source, status) && U_SUCCESS(status)) {
        return text.toString();
    }
    status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer->normalize(source, status);
    return U_SUCCESS(status) ? toQString(result) : text.toString();
}

bool canonicallyEqual(QStringView a, QStringView b) {
    // Identical code units settle the answer without normalizing either side.
    return a == b || nfc(a) == nfc(b);
}

bool hasCanonicalPrefix(QStringView text, QStringView prefix) {
    const QString composedText = nfc(text);
    const QString composedPrefix = nfc(prefix);
    if (!composedText.startsWith(composedPrefix)) {
        return false;
    }
    // The prefix must end between two user-perceived characters, not inside one.
    if (composedPrefix.isEmpty()) {
        return true;
    }
    bool onBoundary = false;
    // "x" followed by U+0301 has no composed form, so it does start with the unit "x". Its first
    // cluster ends at 2 and not at 1, so the prefix "x" is refused.
    visitGraphemeEnds(composedText, [&](qsizetype end) {
        onBoundary = end == composedPrefix.size();
        return end < composedPrefix.size();
    });
    return onBoundary;
}

QString lowercased(QStringView text) {
    icu::UnicodeString value = icuCopy(text);
    // The root locale keeps the result independent of the user's language: "I" becomes "i" even
    // under Turkish settings. The length may change, so offsets into text do not carry over.
    value.toLower(icu::Locale::getRoot());
    return toQString(value);
}

bool isAlphanumeric(char32_t c) {
    // Marks count as well as letters and numbers, so a combining accent does not split a word in
    // words().
    const auto mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    return (U_MASK(u_charType(static_cast<UChar32>(c))) & mask) != 0;
}

// Lowercases first, then cuts runs of alphanumeric code points, so "Foo-bar 2" gives "foo", "bar"
// and "2".
QStringList words(QStringView text) {
    const QString lower = lowercased(text);
    QStringList result;
    // Each word is cut out whole: appending it character by character costs most of the time.
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i < lower.size();) {
        char32_t c = lower[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lower[i], lower[i + 1]);
            width = 2;
        }
        if (isAlphanumeric(c)) {
            if (wordStart < 0) {
                wordStart = i;
            }
        } else if (wordStart >= 0) {
            result.append(lower.sliced(wordStart, i - wordStart));
            wordStart = -1;
        }
        i += width;
    }
    // A word that reaches the end of the text has no separator after it to close it.
    if (wordStart >= 0) {
        result.append(lower.sliced(wordStart));
    }
    return result;
}

} // namespace velmo::core::text
