/*
 * Turns HTML into plain text by whole-text passes in a fixed order: dropped blocks, comments,
 * white space, tags that become bullets or line breaks, all other tags, entities, and finally
 * spaces and blank lines. Each pass tries a regular expression under a limit and, when that gives
 * up, does the work again with a linear scan. Both must give the same text, so a pattern and its
 * scan have to be changed together. Entities are decoded after the tags are gone, so an escaped
 * angle bracket stays text.
 */
#include "Export/HTMLText.h"

#include "Text/TextRules.h"

#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <unicode/uchar.h>

namespace velmo::core {

namespace {

using Limits = text::RegularExpression::Limits;
// Rewrites a whole text the way one pass's pattern replacement does, in linear time.
using LinearScan = std::function<QString(QStringView)>;

// Elements that go together with their contents. The names must be lower case, as
// startsWithCaseInsensitive expects, and they are put into a pattern unescaped.
constexpr std::array droppedBlocks{u"script", u"style", u"noscript", u"svg", u"head", u"template", u"iframe"};
// Used by the scan only. It must name the same elements as the block pattern in plainText, which
// writes the six headings as h[1-6].
constexpr std::array blockTags{u"p",       u"div",    u"h1",     u"h2",   u"h3",        u"h4",
                               u"h5",      u"h6",     u"ul",     u"ol",   u"table",     u"section",
                               u"article", u"header", u"footer", u"main", u"blockquote"};

struct NamedEntity {
    const char16_t* entity;
    const char16_t* replacement;
};

// Entities are written in lower case with their "&" and ";". "&amp;" is not among them, because
// decodeEntities must replace it after everything else.
constexpr std::array namedEntities{
    NamedEntity{u"&nbsp;", u" "},        NamedEntity{u"&lt;", u"<"},
    NamedEntity{u"&gt;", u">"},          NamedEntity{u"&quot;", u"\""},
    NamedEntity{u"&apos;", u"'"},        NamedEntity{u"&#39;", u"'"},
    NamedEntity{u"&rsquo;", u"\u2019"},  NamedEntity{u"&lsquo;", u"\u2018"},
    NamedEntity{u"&rdquo;", u"\u201d"},  NamedEntity{u"&ldquo;", u"\u201c"},
    NamedEntity{u"&ndash;", u"\u2013"},  NamedEntity{u"&mdash;", u"\u2014"},
    NamedEntity{u"&hellip;", u"\u2026"}, NamedEntity{u"&bull;", u"\u2022"},
    NamedEntity{u"&copy;", u"\u00a9"},   NamedEntity{u"&reg;", u"\u00ae"},
    NamedEntity{u"&trade;", u"\u2122"},  NamedEntity{u"&eacute;", u"\u00e9"},
};

// An unpaired surrogate is returned as its own value. The index must lie inside the text.
char32_t codePointAt(QStringView text, qsizetype index) {
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        return QChar::surrogateToUcs4(c, text[index + 1]);
    }
    return c.unicode();
}

// The matcher's white space (`\s`): the White_Space property.
bool isPatternSpace(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        return u == u' ' || (u >= 0x09 && u <= 0x0D);
    }
    return u_isUWhiteSpace(u);
}

// Whether a `\b` after a word character fails before `c`: `c` is a word character, or a combining
// or format character, which the matcher skips when looking for a boundary.
bool continuesWord(char32_t c) {
    const auto character = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(character, UCHAR_GRAPHEME_EXTEND) || u_charType(character) == U_FORMAT_CHAR) {
        return true;
    }
    // Marks, decimal digits and connector punctuation such as the underscore: a tag named li2 or
    // p_x is therefore neither li nor p.
    constexpr uint32_t wordCategories = U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK;
    return u_hasBinaryProperty(character, UCHAR_ALPHABETIC) ||
           (U_GET_GC_MASK(character) & wordCategories) != 0 || c == 0x200C || c == 0x200D;
}

// `prefix` is lower-case ASCII; other text is compared by its simple case folding, as the
// matcher's case-insensitive mode does for these names.
bool startsWithCaseInsensitive(QStringView text, qsizetype position, QStringView prefix) {
    // Also covers a position at the end of the text, where only an empty prefix still matches.
    if (text.size() - position < prefix.size()) {
        return false;
    }
    for (qsizetype index = 0; index < prefix.size(); ++index) {
        char16_t c = text[position + index].unicode();
        if (c >= u'A' && c <= u'Z') {
            c += u'a' - u'A';
        } else if (c >= 0x80) {
            // Folding matters because some letters outside ASCII fold into it: the long s, U+017F,
            // becomes "s", and the Kelvin sign, U+212A, becomes "k".
            c = QChar::toCaseFolded(c);
        }
        if (c != prefix[index].unicode()) {
            return false;
        }
    }
    return true;
}

// Whether `name` (case-insensitive) stands at `position` and ends at a word boundary.
bool tagNameAt(QStringView text, qsizetype position, QStringView name) {
    if (!startsWithCaseInsensitive(text, position, name)) {
        return false;
    }
    const qsizetype end = position + name.size();
    // The end of the text counts as a boundary. A pre tag is not taken for p, since "r" continues
    // the word, but a tag named p-x is, since a hyphen does not.
    return end >= text.size() || !continuesWord(codePointAt(text, end));
}

// One pattern replacement over the whole text.
// Tag names match case-insensitively through a scoped (?i:...) group: the same matches as a
// case-insensitive pattern, without case-closing the large negated classes at every compile.
struct Pass {
    QString pattern;
    bool caseInsensitive;
    // A view, so it must refer to text that outlives the pass; the passes here use literals.
    QStringView replacement;
    // Every match begins with "<" and this text (case-insensitive); without one the pass is skipped.
    std::optional<QString> requiredOpening;
    // Takes over when the matcher hits its limit, so it must return exactly what the pattern
    // would.
    LinearScan scan;
};

// The next "<" followed by `name` (case-insensitive) from `from` on, or -1.
qsizetype indexOfOpening(QStringView text, QStringView name, qsizetype from) {
    for (qsizetype position = text.indexOf(u'<', from); position >= 0;
         position = text.indexOf(u'<', position + 1)) {
        if (startsWithCaseInsensitive(text, position + 1, name)) {
            return position;
        }
    }
    return -1;
}

// Runs one pass with the matcher; where a limit is hit, redoes it with the linear scan.
QString run(const Pass& pass, QStringView text, const Limits& limits) {
    // An empty opening matches at any "<", so such a pass is skipped only when the text has none.
    // Skipping also saves compiling the pattern.
    if (pass.requiredOpening && indexOfOpening(text, *pass.requiredOpening, 0) < 0) {
        return text.toString();
    }
    const text::RegularExpression expression(pass.pattern, pass.caseInsensitive, limits);
    if (auto replaced = expression.replaceAll(text, pass.replacement)) {
        return *replaced;
    }
    return pass.scan(text);
}

// Dropped blocks: "<T\b[^>]*>[\s\S]*?</T\s*>".
QString dropBlocksScan(QStringView text, QStringView tag) {
    const QString closing = QStringLiteral("</") + tag.toString();
    QString result;
    // Everything before this index is already in the result or was dropped. The search position
    // below can run ahead of it when an opening is rejected.
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = indexOfOpening(text, tag, from);
        if (start < 0) {
            break;
        }
        // The name may only begin a longer one, as head does in header; the search then goes on
        // one character further.
        if (!tagNameAt(text, start + 1, tag)) {
            from = start + 1;
            continue;
        }
        // Without a '>' or a closing tag here, no later opening tag has one either.
        const qsizetype openEnd = text.indexOf(u'>', start + 1 + tag.size());
        if (openEnd < 0) {
            break;
        }
        qsizetype end = -1;
        // Looks for the first real closing tag. Only white space may stand between the name and
        // ">", so a longer name or an attribute there sends the search on.
        for (qsizetype search = openEnd + 1;;) {
            const qsizetype close = text.indexOf(closing, search, Qt::CaseInsensitive);
            if (close < 0) {
                break;
            }
            qsizetype after = close + closing.size();
            while (after < text.size() && isPatternSpace(text[after])) {
                ++after;
            }
            if (after < text.size() && text[after] == u'>') {
                end = after + 1;
                break;
            }
            search = close + 1;
        }
        // A block that is never closed stays in the text, and a later opening would find no
        // closing tag either.
        if (end < 0) {
            break;
        }
        // With an svg block between "a" and "b", this appends "a" and a space, and "b" follows
        // after the loop. The space keeps the neighbours from joining into one word.
        result.append(text.sliced(copied, start - copied));
        result.append(u' ');
        copied = from = end;
    }
    result.append(text.sliced(copied));
    return result;
}

// Comments: "<!--[\s\S]*?-->".
QString dropCommentsScan(QStringView text) {
    QString result;
    qsizetype copied = 0;
    while (true) {
        const qsizetype start = text.indexOf(u"<!--", copied);
        if (start < 0) {
            break;
        }
        // The search starts behind the four opening characters, so their dashes cannot also serve
        // as the end of the comment.
        const qsizetype close = text.indexOf(u"-->", start + 4);
        if (close < 0) {
            break;
        }
        result.append(text.sliced(copied, start - copied));
        result.append(u' ');
        copied = close + 3;
    }
    result.append(text.sliced(copied));
    return result;
}

// Runs of the characters `belongs` accepts, each replaced by `replacement`.
QString collapseRunsScan(QStringView text, const std::function<bool(QChar)>& belongs,
                         QStringView replacement) {
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype index = 0; index < text.size();) {
        if (!belongs(text[index])) {
            ++index;
            continue;
        }
        // A run of one is replaced as well, so with the white-space test a single line break
        // becomes a space.
        result.append(text.sliced(copied, index - copied));
        while (index < text.size() && belongs(text[index])) {
            ++index;
        }
        result.append(replacement);
        copied = index;
    }
    result.append(text.sliced(copied));
    return result;
}

// Tags "<" + prefix + one of `names` + "\b[^>]*>", prefix optional when `optionalSlash`.
QString replaceTagsScan(QStringView text, const std::vector<QStringView>& names, bool optionalSlash,
                        QStringView replacement) {
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(u'<', from);
        if (start < 0) {
            break;
        }
        qsizetype nameStart = start + 1;
        // Only the block tags use this. The row pass has the slash inside its name, "/tr", and so
        // matches closing tags alone.
        if (optionalSlash && nameStart < text.size() && text[nameStart] == u'/') {
            ++nameStart;
        }
        // The order of the names does not matter: if one name begins another, the shorter one
        // fails the word boundary.
        const auto name = std::find_if(names.begin(), names.end(), [&](QStringView candidate) {
            return tagNameAt(text, nameStart, candidate);
        });
        if (name == names.end()) {
            from = start + 1;
            continue;
        }
        const qsizetype end = text.indexOf(u'>', nameStart + name->size());
        // No ">" follows, so no later tag can be complete either and the rest is kept.
        if (end < 0) {
            break;
        }
        result.append(text.sliced(copied, start - copied));
        result.append(replacement);
        copied = from = end + 1;
    }
    result.append(text.sliced(copied));
    return result;
}

// Remaining tags: "<[^>]+>".
QString removeTagsScan(QStringView text) {
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(u'<', from);
        if (start < 0) {
            break;
        }
        const qsizetype end = text.indexOf(u'>', start + 1);
        if (end < 0) {
            break;
        }
        // The pattern wants at least one character between the brackets, so an empty pair stays in
        // the text.
        if (end == start + 1) {
            from = start + 1;
            continue;
        }
        result.append(text.sliced(copied, start - copied));
        copied = from = end + 1;
    }
    result.append(text.sliced(copied));
    return result;
}

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The range runs from "&" to just after ";". The digits are a view into the searched text, which
// must outlive the reference.
struct NumericReference {
    qsizetype start;
    qsizetype end;
    bool hexadecimal;
    QStringView digits;
};

// Character references: "&#(x?)([0-9a-fA-F]+);".
std::vector<NumericReference> numericReferencesScan(QStringView text) {
    std::vector<NumericReference> references;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(u"&#", from);
        if (start < 0) {
            break;
        }
        qsizetype position = start + 2;
        // Only a lower-case x counts, as in the pattern; "&#X41;" finds no digits and stays as
        // written.
        const bool hexadecimal = position < text.size() && text[position] == u'x';
        if (hexadecimal) {
            ++position;
        }
        const qsizetype digitsStart = position;
        // Hexadecimal digits are accepted even without the x, again as in the pattern. "&#1F;" is
        // therefore listed, but parseUnsigned refuses it as decimal and it is kept as written.
        while (position < text.size() && isHexDigit(text[position])) {
            ++position;
        }
        if (position > digitsStart && position < text.size() && text[position] == u';') {
            references.push_back(
                {start, position + 1, hexadecimal, text.sliced(digitsStart, position - digitsStart)});
            from = position + 1;
        } else {
            // Going on just behind the "&" lets "&#&#65;" still yield its second reference.
            from = start + 1;
        }
    }
    return references;
}

// Nothing for a digit outside the radix or a value beyond 32 bits. For "41" in radix 16 the value
// goes from 4 to 4 * 16 + 1 = 65, the letter A.
std::optional<uint32_t> parseUnsigned(QStringView digits, int radix) {
    uint64_t value = 0;
    for (const QChar c : digits) {
        int digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c.unicode() - u'0';
        } else if (radix == 16 && c >= u'a' && c <= u'f') {
            digit = c.unicode() - u'a' + 10;
        } else if (radix == 16 && c >= u'A' && c <= u'F') {
            digit = c.unicode() - u'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * radix + digit;
        // Checked after every digit, so the 64-bit value cannot overflow however many digits there
        // are.
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<uint32_t>(value);
}

// The text a reference stands for, or nothing when it is kept as written.
std::optional<QString> referencedText(const NumericReference& reference) {
    const auto value = parseUnsigned(reference.digits, reference.hexadecimal ? 16 : 10);
    // Values from 0x110000 up and the surrogate range are not characters, so such references stay
    // as written.
    if (!value || *value >= 0x110000 || (*value >= 0xD800 && *value <= 0xDFFF)) {
        return std::nullopt;
    }
    // NUL and non-characters would corrupt the text downstream.
    if (*value == 0 || u_hasBinaryProperty(static_cast<UChar32>(*value), UCHAR_NONCHARACTER_CODE_POINT)) {
        return QString(QChar(QChar::ReplacementCharacter));
    }
    const char32_t character = *value;
    return QString::fromUcs4(&character, 1);
}

// Finds the references first, with the matcher or the scan, and then builds the text in one go
// from the same kind of list.
QString decodeNumericReferences(QStringView text, const Limits& limits) {
    static const QString pattern = QStringLiteral("&#(x?)([0-9a-fA-F]+);");
    const text::RegularExpression expression(pattern, false, limits);
    std::vector<NumericReference> references;
    if (auto matches = expression.allMatches(text)) {
        for (const auto& match : *matches) {
            // The first group holds the optional x, the second the digits.
            references.push_back({match.start(), match.end(), !match.groups[1].isEmpty(),
                                  text.sliced(match.starts[2], match.ends[2] - match.starts[2])});
        }
    } else {
        references = numericReferencesScan(text);
    }
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (const auto& reference : references) {
        result.append(text.sliced(copied, reference.start - copied));
        // Needs a name of its own, because the view appended next points into it.
        const auto replacement = referencedText(reference);
        result.append(replacement ? QStringView(*replacement)
                                  : text.sliced(reference.start, reference.end - reference.start));
        copied = reference.end;
    }
    result.append(text.sliced(copied));
    return result;
}

// One scan does what replacing each entity of the table in turn does: no replacement contains an
// entity character, and no entity is a prefix of another, so the replacements cannot interact.
QString decodeNamedEntities(QStringView text) {
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype position = text.indexOf(u'&'); position >= 0;
         position = text.indexOf(u'&', position + 1)) {
        const auto named =
            std::find_if(namedEntities.begin(), namedEntities.end(), [&](const NamedEntity& entity) {
                return startsWithCaseInsensitive(text, position, entity.entity);
            });
        if (named == namedEntities.end()) {
            continue;
        }
        result.append(text.sliced(copied, position - copied));
        result.append(QStringView(named->replacement));
        copied = position + QStringView(named->entity).size();
        // The loop searches from position + 1, so this makes it resume right behind the entity. In
        // "&lt;&gt;" the first ends at 4, position becomes 3, and the second is found at 4.
        position = copied - 1;
    }
    result.append(text.sliced(copied));
    return result;
}

// In plainText the page's own white space has been collapsed by the time this is asked, so the
// breaks it finds come from replaced tags or character references.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == 0x0B || u == 0x0C || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringView cappedInput(QStringView html) {
    if (html.size() <= HTMLText::maximumInputLength) {
        return html;
    }
    qsizetype length = HTMLText::maximumInputLength;
    // Cutting between the halves of a surrogate pair would leave a broken character at the end.
    if (html[length - 1].isHighSurrogate()) {
        --length;
    }
    return html.first(length);
}

// A legitimate pass costs time in proportion to the page; a limit a few times that cost bounds the
// work a pathological page can waste before its pass falls back to the scan.
Limits limitsFor(qsizetype length) {
    Limits limits;
    // A text of 250000 UTF-16 units gets 100 + 100 = 200. The fixed part keeps short texts from a
    // limit near zero.
    limits.timeLimit = 100 + static_cast<int>(length / 2500);
    return limits;
}

} // namespace

QString HTMLText::plainText(QStringView html) {
    // The limit follows the capped length, since nothing beyond the cap is processed.
    return plainText(html, limitsFor(cappedInput(html).size()));
}

QString HTMLText::plainText(QStringView html, const Limits& limits) {
    QString text = cappedInput(html).toString();

    // Blocks go before any other tag is touched: once their tags were removed, a script could no
    // longer be told from the page's text.
    for (const QStringView tag : droppedBlocks) {
        const QString name = tag.toString();
        // The lazy middle part ends the match at the first closing tag of the same name.
        const Pass pass{QStringLiteral("<(?i:") + name + QStringLiteral(R"()\b[^>]*>[\s\S]*?</(?i:)") + name +
                            QStringLiteral(R"()\s*>)"),
                        false, u" ", name,
                        [tag](QStringView current) { return dropBlocksScan(current, tag); }};
        text = run(pass, text, limits);
    }
    const auto isSpaceTabOrNoBreak = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x00A0); };
    // The order matters. Comments go first, as they may contain tags. White space is collapsed
    // before tags turn into line breaks, which it would otherwise swallow. The pass for any tag
    // comes last, when list items, breaks and blocks have been replaced.
    const Pass tagPasses[] = {
        {QStringLiteral(R"(<!--[\s\S]*?-->)"), false, u" ", QStringLiteral("!--"), dropCommentsScan},
        {QStringLiteral(R"(\s+)"), false, u" ", std::nullopt,
         [](QStringView current) { return collapseRunsScan(current, isPatternSpace, u" "); }},
        {QStringLiteral(R"(<(?i:li)\b[^>]*>)"), false, u"\n\u2022 ", QStringLiteral("li"),
         [](QStringView current) { return replaceTagsScan(current, {u"li"}, false, u"\n\u2022 "); }},
        {QStringLiteral(R"(<(?i:br|/tr)\b[^>]*>)"), false, u"\n", QString(),
         [](QStringView current) {
             return replaceTagsScan(current, {u"br", u"/tr"}, false, u"\n");
         }},
        {QStringLiteral(
             R"(</?(?i:p|div|h[1-6]|ul|ol|table|section|article|header|footer|main|blockquote)\b[^>]*>)"),
         false, u"\n\n", QString(),
         [](QStringView current) {
             return replaceTagsScan(current, std::vector<QStringView>(blockTags.begin(), blockTags.end()),
                                    true, u"\n\n");
         }},
        {QStringLiteral("<[^>]+>"), false, u"", QString(), removeTagsScan},
    };
    for (const Pass& pass : tagPasses) {
        text = run(pass, text, limits);
    }
    text = decodeEntities(text, limits);
    // Spaces are collapsed a second time, because removed tags and decoded entities can bring new
    // ones together. Line breaks are not in this set and survive for the loop below.
    const Pass spaces{QStringLiteral("[ \\t\\u00A0]+"), false, u" ", std::nullopt, [&](QStringView current) {
                          return collapseRunsScan(current, isSpaceTabOrNoBreak, u" ");
                      }};
    text = run(spaces, text, limits);

    QStringList kept;
    qsizetype lineStart = 0;
    // Runs one step past the last character, so that a final line without a break is handled too.
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && !isLineBreak(text[index])) {
            continue;
        }
        QString line = text::trimmedHorizontal(QStringView(text).sliced(lineStart, index - lineStart));
        // An empty line is kept only after one with text: leading ones vanish and a longer run
        // shrinks to one. "a", three empty lines and "b" become "a", one empty line and "b".
        if (!line.isEmpty() || (!kept.isEmpty() && !kept.back().isEmpty())) {
            kept.append(std::move(line));
        }
        // CR LF (from "&#13;&#10;") ends one line, not two.
        if (index + 1 < text.size() && text[index] == u'\r' && text[index + 1] == u'\n') {
            ++index;
        }
        lineStart = index + 1;
    }
    // The loop may have kept one empty line at the end, which the trimming removes.
    return text::trimmed(kept.join(u'\n'));
}

QString HTMLText::decodeEntities(QStringView text) {
    // The text is not capped here, so the limit grows with its full length.
    return decodeEntities(text, limitsFor(text.size()));
}

QString HTMLText::decodeEntities(QStringView text, const Limits& limits) {
    // Named entities are decoded before numeric ones, so a "&" made from a number cannot begin a
    // named entity.
    QString result = decodeNumericReferences(decodeNamedEntities(text), limits);
    // Comes last so that nothing is decoded twice: "&amp;lt;" becomes the text "&lt;" and not a
    // bracket.
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    return result;
}

} // namespace velmo::core
