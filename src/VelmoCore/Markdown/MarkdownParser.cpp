/*
 * Turns Markdown text into a flat list of blocks, one line at a time, and strips inline markup for
 * plain text. The parser splits the text into lines, tests each against the block forms in a fixed
 * order and hands paragraph, quote and list lines to an OpenRun, which turns them into one block
 * when it is closed. Blocks keep their inline markup; plainText() parses first and then strips the
 * text of the blocks other than code, charging one shared budget.
 */
#include "Markdown/MarkdownParser.h"

#include "Text/RegularExpression.h"
#include "Text/TextRules.h"

#include <QStringList>
#include <algorithm>
#include <unicode/uchar.h>

namespace velmo::core {

namespace {

struct HeadingLine {
    int level;
    QString text;
};

struct ListLine {
    bool ordered;
    MarkdownListItem item;
};

// Reads the code point at `index`, which must lie inside the text, and sets `width` to the UTF-16
// units it takes: 2 for a surrogate pair, otherwise 1. An unpaired surrogate comes back as its own
// value.
char32_t codePointAt(QStringView text, qsizetype index, qsizetype* width) {
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(c, text[index + 1]);
    }
    *width = 1;
    return c.unicode();
}

// Accepts any character with a Unicode numeric type, not just 0 to 9, so "²" and "Ⅳ" can number a
// list item too.
bool isNumeral(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// `trimmed` is the line trimmed of horizontal white space.
std::optional<HeadingLine> heading(QStringView trimmed) {
    qsizetype hashes = 0;
    while (hashes < trimmed.size() && trimmed[hashes] == u'#') {
        ++hashes;
    }
    if (hashes < 1 || hashes > 6) {
        return std::nullopt;
    }
    const QStringView rest = trimmed.sliced(hashes);
    // A space must follow the hashes, so "#tag" stays ordinary text, and so does a lone "#".
    if (rest.isEmpty() || rest.front() != u' ') {
        return std::nullopt;
    }
    QString text = text::trimmedHorizontal(rest);
    // Closing hashes go, and the second trim removes the space before them: "## Setup ##" gives
    // "Setup". "## ##" is still a heading, with empty text.
    while (text.endsWith(u'#')) {
        text.chop(1);
    }
    return HeadingLine{static_cast<int>(hashes), text::trimmedHorizontal(text)};
}

// Needs three or more of the same character, with spaces allowed between them: "* * *" is a rule,
// "--" and "-*-" are not.
bool isRule(QStringView trimmed) {
    // An empty line gives a null character here, which equals none of the three and so is refused
    // without reading front().
    const QChar first = trimmed.isEmpty() ? QChar() : trimmed.front();
    if (first != u'-' && first != u'*' && first != u'_') {
        return false;
    }
    qsizetype count = 0;
    for (const QChar c : trimmed) {
        if (c == u' ') {
            continue;
        }
        if (c != first) {
            return false;
        }
        ++count;
    }
    return count >= 3;
}

// `line` is `raw` trimmed of horizontal white space.
std::optional<ListLine> listItem(QStringView raw, QStringView line) {
    // Measured on `raw`, because `line` has already lost its leading white space.
    int indentation = 0;
    for (const QChar c : raw) {
        if (c == u' ') {
            indentation += 1;
        } else if (c == u'\t') {
            indentation += 4;
        } else {
            break;
        }
    }
    // Two columns make one level: a tab and a space count 5, so level 2. Twelve spaces would give
    // 6 and are held at 4.
    const int level = std::min(indentation / 2, 4);

    // The space belongs to each marker, so "-5" and "**bold**" are not taken for items.
    for (const QStringView marker : {u"- ", u"* ", u"+ ", u"\u2022 "}) {
        if (line.startsWith(marker)) {
            QString text = text::trimmedHorizontal(line.sliced(marker.size()));
            if (text.isEmpty()) {
                return std::nullopt;
            }
            return ListLine{false, MarkdownListItem{std::move(text), level, std::nullopt}};
        }
    }

    // `position` counts UTF-16 units and `digits` counts code points. With "12345. x" the loop
    // stops after four numerals, finds "5" where the delimiter must stand, and the line is no
    // item. The limit also keeps the number at 9999 or less, well inside an int.
    qsizetype position = 0;
    int digits = 0;
    while (position < line.size() && digits < 4) {
        qsizetype width = 1;
        if (!isNumeral(codePointAt(line, position, &width))) {
            break;
        }
        position += width;
        ++digits;
    }
    // Both the delimiter and the character after it must exist before they are read below; "12."
    // alone ends here.
    if (digits == 0 || position + 1 >= line.size()) {
        return std::nullopt;
    }
    const QChar delimiter = line[position];
    if ((delimiter != u'.' && delimiter != u')') || line[position + 1] != u' ') {
        return std::nullopt;
    }
    QString text = text::trimmedHorizontal(line.sliced(position + 2));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Only plain decimal digits make a number; other numerals keep the item but not its number.
    const QStringView numeral = line.first(position);
    std::optional<int> number;
    if (std::all_of(numeral.begin(), numeral.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        number = numeral.toInt();
    }
    return ListLine{true, MarkdownListItem{std::move(text), level, number}};
}

// The one run of lines that is open while parsing.
class OpenRun {
public:
    enum class Kind { none, paragraph, list, quote };

    explicit OpenRun(std::vector<MarkdownBlock>& blocks) : blocks_(blocks) {}

    Kind kind() const { return kind_; }
    bool listOrdered() const { return ordered_; }

    void addParagraphLine(QString line) {
        if (kind_ != Kind::paragraph) {
            close();
            kind_ = Kind::paragraph;
        }
        lines_.append(std::move(line));
    }

    void addQuoteLine(QString line) {
        if (kind_ != Kind::quote) {
            close();
            kind_ = Kind::quote;
        }
        lines_.append(std::move(line));
    }

    // Only the item that opens the list sets `ordered_`. The parser closes the list itself when
    // the kind changes at level 0, so an item of the other kind that joins an open list is a
    // nested one.
    void addItem(bool ordered, MarkdownListItem item) {
        if (kind_ != Kind::list) {
            close();
            kind_ = Kind::list;
            ordered_ = ordered;
        }
        items_.push_back(std::move(item));
    }

    // A list must be open. It then has at least one item, since addItem() sets the kind and stores
    // the item in the same call, so back() is valid.
    void continueLastItem(QStringView line) {
        QString& text = items_.back().text;
        text.append(u' ');
        text.append(line);
    }

    // Turns the open run into one block and returns to the empty state. With nothing open it adds
    // no block, so callers need not ask first.
    void close() {
        switch (kind_) {
        case Kind::none:
            break;
        case Kind::paragraph:
            blocks_.push_back(MarkdownBlock::paragraph(lines_.join(u' ')));
            break;
        case Kind::quote:
            blocks_.push_back(MarkdownBlock::quote(lines_.join(u' ')));
            break;
        case Kind::list:
            blocks_.push_back(MarkdownBlock::list(ordered_, std::move(items_)));
            break;
        }
        kind_ = Kind::none;
        lines_.clear();
        // After the list case the vector has been moved from; clearing it gives it a known, empty
        // state for the next list.
        items_.clear();
    }

private:
    // The caller's list, to which the parser also adds headings, rules and code directly. The run
    // has to be closed before each such addition, or the blocks would end up out of document
    // order.
    std::vector<MarkdownBlock>& blocks_;
    Kind kind_ = Kind::none;
    bool ordered_ = false;
    QStringList lines_;
    std::vector<MarkdownListItem> items_;
};

// Links "[text](target)" become their text, as the pattern "\[([^\]]+)\]\([^)]*\)" would make
// them, in one pass: the pattern backtracks over the rest of the text at every "[" that nothing
// closes. The text runs to the first "]" and is not empty; "(" follows at once, and the target
// runs to the first ")".
QString withoutLinks(QStringView text) {
    QString result;
    qsizetype copied = 0;
    // The first "]" after the current "[", and the first ")" after the current "(": kept from one
    // "[" to the next, so that no part of the text is searched twice.
    qsizetype textEnd = -1;
    qsizetype targetEnd = -1;
    for (qsizetype open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
        // In "[a [b] c" the "]" at 5, found for the first "[", lies past the second one at 3 as
        // well and is used again.
        if (textEnd <= open) {
            textEnd = text.indexOf(u']', open + 1);
            if (textEnd < 0) {
                // With no "]" left, no later "[" can start a link either; the rest is copied after
                // the loop.
                break;
            }
        }
        if (textEnd == open + 1 || textEnd + 1 >= text.size() || text[textEnd + 1] != u'(') {
            continue;
        }
        if (targetEnd <= textEnd + 1) {
            // The search starts right after the "(", so an empty target is accepted and "[a]()"
            // becomes "a".
            targetEnd = text.indexOf(u')', textEnd + 2);
            if (targetEnd < 0) {
                break;
            }
        }
        // In "see [a](b)!" the "[" is at 4, the "]" at 6 and the ")" at 9. This adds "see " and
        // then "a"; `copied` becomes 10, and the append after the loop adds "!".
        result.append(text.sliced(copied, open - copied));
        result.append(text.sliced(open + 1, textEnd - open - 1));
        copied = targetEnd + 1;
        open = targetEnd;
    }
    result.append(text.sliced(copied));
    return result;
}

// Inline markup of a whole document draws on one budget: a few times what ordinary text costs, so
// that no document costs more than its length allows, however many blocks it has.
text::MatchBudget inlineBudget(qsizetype length) {
    // A length of 25,000 gives 100 + 25 = 125. The upper limit is applied before the cast, so the
    // value fits an int.
    return text::MatchBudget(100 + static_cast<int>(std::min<qsizetype>(length / 1000, 1'000'000)));
}

QString strippedInline(QStringView text, text::MatchBudget& budget) {
    static const text::RegularExpression boldAsterisks(uR"(\*\*(.+?)\*\*)");
    static const text::RegularExpression boldUnderscores(uR"(__(.+?)__)");
    static const text::RegularExpression italics(uR"(\*(.+?)\*)");
    static const text::RegularExpression inlineCode(uR"(`([^`]+)`)");

    QString result = withoutLinks(text);
    // The order matters: bold goes before italics, because the italics pattern would turn "**a**"
    // into "*a*". Inline code comes last, so markup inside it is removed as well.
    for (const auto* expression : {&boldAsterisks, &boldUnderscores, &italics, &inlineCode}) {
        // When the matcher hits a limit the text keeps this kind of markup rather than being lost.
        result = expression->replaceAll(result, u"$1", budget).value_or(result);
    }
    return result;
}

} // namespace

std::vector<MarkdownBlock> MarkdownParser::parse(QStringView markdown) {
    return parse(markdown, nullptr);
}

// Takes the first block form that fits each line; a line that fits none continues a list item or a
// paragraph. The stored lines are views into `markdown`, which has to stay alive and unchanged
// during the call.
std::vector<MarkdownBlock> MarkdownParser::parse(QStringView markdown, Settled* settled) {
    // Lines end at line feeds; a carriage return before a line feed is not part of its line. Each
    // line is kept with the offset where it starts.
    struct Line {
        QStringView text;
        qsizetype start;
    };
    QList<Line> lines;
    // What follows the last line feed is a line even when it is empty, so there is at least one
    // line, and a text ending in a line feed has an empty last one.
    for (qsizetype start = 0;;) {
        const qsizetype end = markdown.indexOf(u'\n', start);
        if (end < 0) {
            lines.append({markdown.sliced(start), start});
            break;
        }
        QStringView line = markdown.sliced(start, end - start);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        lines.append({line, start});
        start = end + 1;
    }

    std::vector<MarkdownBlock> blocks;
    OpenRun run(blocks);
    if (settled) {
        *settled = Settled{};
    }
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Noted before the line is read, and the last note stands. For "a\n\nb" the empty line
        // closes the paragraph, so the line "b" sets length 3 and blocks 1. The last line itself
        // is never counted as settled, since more text may still extend it.
        if (settled && run.kind() == OpenRun::Kind::none) {
            *settled = Settled{lines[index].start, blocks.size()};
        }
        const QStringView raw = lines[index].text;
        const QString line = text::trimmedHorizontal(raw);

        // Tested first, so that the inner loop consumes the body and none of its lines is read as
        // another block.
        if (line.startsWith(u"```") || line.startsWith(u"~~~")) {
            run.close();
            const QStringView fence = QStringView(line).first(3);
            const QString info = text::trimmedHorizontal(QStringView(line).sliced(3));
            QStringList body;
            for (++index; index < lines.size(); ++index) {
                // Only the opening fence's own three characters end the code, so "~~~" inside a
                // "```" block is body text. Without a closing fence the code runs to the end of
                // the text.
                if (text::trimmedHorizontal(lines[index].text).startsWith(fence)) {
                    break;
                }
                body.append(lines[index].text.toString());
            }
            std::optional<QString> language;
            if (!info.isEmpty()) {
                language = info.section(u' ', 0, 0);
            }
            blocks.push_back(MarkdownBlock::code(std::move(language), body.join(u'\n')));
            // `index` stands on the closing fence, and the loop's own step passes over it.
            continue;
        }
        if (line.isEmpty()) {
            run.close();
            continue;
        }
        if (auto found = heading(line)) {
            run.close();
            blocks.push_back(MarkdownBlock::heading(found->level, std::move(found->text)));
            continue;
        }
        // Has to come before the list test, because "- - -" and "* * *" also begin with a list
        // marker.
        if (isRule(line)) {
            run.close();
            blocks.push_back(MarkdownBlock::rule());
            continue;
        }
        if (line.startsWith(u'>')) {
            // Only one ">" is removed, so ">> a" adds the line "> a" to the quote.
            run.addQuoteLine(text::trimmedHorizontal(QStringView(line).sliced(1)));
            continue;
        }
        if (auto found = listItem(raw, line)) {
            // "- a" followed by "1. b" gives two lists. With "  1. b" it stays one unordered list,
            // where b has level 1 and number 1.
            if (run.kind() == OpenRun::Kind::list && run.listOrdered() != found->ordered &&
                found->item.level == 0) {
                run.close();
            }
            run.addItem(found->ordered, std::move(found->item));
            continue;
        }
        // "- a" followed by "  more" gives the item "a more". Without the indentation the line
        // closes the list and starts a paragraph.
        if (run.kind() == OpenRun::Kind::list && (raw.startsWith(u"  ") || raw.startsWith(u'\t'))) {
            run.continueLastItem(line);
            continue;
        }
        run.addParagraphLine(line);
    }
    // A run still open at the end of the text becomes a block too, but `settled` stays at or
    // before its first line.
    run.close();
    return blocks;
}

QString MarkdownParser::stripInline(QStringView text) {
    text::MatchBudget budget = inlineBudget(text.size());
    return strippedInline(text, budget);
}

// One budget is passed through all blocks, so markup in a late block may stay when earlier ones
// have used it up.
QString MarkdownParser::plainText(QStringView markdown) {
    text::MatchBudget budget = inlineBudget(markdown.size());
    QStringList pieces;
    for (const MarkdownBlock& block : parse(markdown)) {
        QString piece;
        if (const auto* heading = std::get_if<MarkdownBlock::Heading>(&block.value)) {
            piece = strippedInline(heading->text, budget);
        } else if (const auto* paragraph = std::get_if<MarkdownBlock::Paragraph>(&block.value)) {
            piece = strippedInline(paragraph->text, budget);
        } else if (const auto* quote = std::get_if<MarkdownBlock::Quote>(&block.value)) {
            piece = strippedInline(quote->text, budget);
        } else if (const auto* code = std::get_if<MarkdownBlock::Code>(&block.value)) {
            piece = code->text;
        } else if (const auto* list = std::get_if<MarkdownBlock::List>(&block.value)) {
            QStringList lines;
            for (std::size_t position = 0; position < list->items.size(); ++position) {
                const MarkdownListItem& item = list->items[position];
                QString marker = QStringLiteral("\u2022");
                // The list's kind decides, not the item's, so a numbered item nested in an
                // unordered list gets a bullet.
                if (list->ordered) {
                    // A missing number is filled from the position in the whole list, nested items
                    // included: "5. a" and "². b" come out as "5." and "2.".
                    const qint64 number = item.number ? *item.number : qint64(position) + 1;
                    marker = QString::number(number) + u'.';
                }
                lines.append(QStringLiteral("  ").repeated(item.level) + marker + u' ' +
                             strippedInline(item.text, budget));
            }
            piece = lines.join(u'\n');
        }
        // A rule matches none of the branches and leaves `piece` empty; skipping it avoids extra
        // blank lines.
        if (!piece.isEmpty()) {
            pieces.append(piece);
        }
    }
    return pieces.join(QStringLiteral("\n\n"));
}

} // namespace velmo::core
