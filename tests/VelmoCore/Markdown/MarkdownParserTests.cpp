/*
 * Checks the Markdown parser through tables of input and expected result. One group compares the
 * parsed blocks, another the removal of inline markup from a single text, and the last the plain
 * text of a whole document, which brings both together. Block values are compared directly, so a
 * printer for them is defined here to make failures readable. Long runs of unclosed brackets are
 * included to keep link removal from slowing down or giving up.
 */
#include "Markdown/MarkdownParser.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

using Blocks = std::vector<MarkdownBlock>;
using Item = MarkdownListItem;

struct ParseCase {
    const char* name;
    QString markdown;
    Blocks blocks;
};

// Writes a block in a short form for failure messages, such as "heading(2, Title)". The visitor
// picks its branch at compile time from the type held in the block; a type that none of the named
// branches covers prints as "rule", so a new kind of block needs a branch of its own.
void describe(const MarkdownBlock& block, std::ostream* out) {
    std::visit(
        [out](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, MarkdownBlock::Heading>) {
                *out << "heading(" << value.level << ", " << value.text.toStdString() << ")";
            } else if constexpr (std::is_same_v<T, MarkdownBlock::Paragraph>) {
                *out << "paragraph(" << value.text.toStdString() << ")";
            } else if constexpr (std::is_same_v<T, MarkdownBlock::Quote>) {
                *out << "quote(" << value.text.toStdString() << ")";
            } else if constexpr (std::is_same_v<T, MarkdownBlock::Code>) {
                *out << "code(" << value.language.value_or(QStringLiteral("<none>")).toStdString() << ", "
                     << value.text.toStdString() << ")";
            } else if constexpr (std::is_same_v<T, MarkdownBlock::List>) {
                *out << "list(" << (value.ordered ? "ordered" : "unordered");
                // Each item shows its level, its number or "-" when it has none, and its text: a
                // nested bullet "two" prints as "[1 - two]".
                for (const auto& item : value.items) {
                    *out << ", [" << item.level << " " << (item.number ? std::to_string(*item.number) : "-")
                         << " " << item.text.toStdString() << "]";
                }
                *out << ")";
            } else {
                *out << "rule";
            }
        },
        block.value);
}

} // namespace

namespace velmo::core {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of
// MarkdownBlock; that is why the unnamed namespace is closed before it and reopened after it.
void PrintTo(const MarkdownBlock& block, std::ostream* out) {
    describe(block, out);
}
} // namespace velmo::core

namespace {

// Built field by field: copying a disengaged optional text in a large initializer trips a false
// "maybe uninitialized" warning of optimised builds.
MarkdownBlock codeBlock(const char16_t* language, const QString& text) {
    MarkdownBlock::Code code;
    // A null pointer leaves the language unset, which is what a fence without an information
    // string gives.
    if (language) {
        code.language = QString::fromUtf16(language);
    }
    code.text = text;
    return MarkdownBlock{code};
}

TEST(MarkdownParser, ParsesEachKindOfBlock) {
    // Some results are easy to misread. Closing hashes go even without a space before them, so "#
    // C#" has the title "C", while "###" with no text after it is a plain line. The three quote
    // lines "a", "" and "b" are joined by single spaces, which leaves two spaces in "a  b". Only
    // the first word after a fence is its language. A closing fence may be indented and followed
    // by text, but must use the same character as the opening one, and an unclosed fence keeps the
    // text's final line feed.
    const ParseCase cases[] = {
        {"empty", QString(), {}},
        {"blank lines only", QStringLiteral("\n  \n\t\n"), {}},
        {"paragraph lines join with spaces",
         QStringLiteral("one\n  two  \nthree"),
         {MarkdownBlock::paragraph(QStringLiteral("one two three"))}},
        {"blank line separates paragraphs",
         QStringLiteral("Hello\n\nWorld"),
         {MarkdownBlock::paragraph(QStringLiteral("Hello")),
          MarkdownBlock::paragraph(QStringLiteral("World"))}},
        {"headings of each level and closing hashes",
         QStringLiteral("# One\n###### Six\n## Title ##\n# C#\n# #"),
         {MarkdownBlock::heading(1, QStringLiteral("One")), MarkdownBlock::heading(6, QStringLiteral("Six")),
          MarkdownBlock::heading(2, QStringLiteral("Title")), MarkdownBlock::heading(1, QStringLiteral("C")),
          MarkdownBlock::heading(1, QString())}},
        {"not headings",
         QStringLiteral("###\n####### Seven\n#word"),
         {MarkdownBlock::paragraph(QStringLiteral("### ####### Seven #word"))}},
        {"rules",
         QStringLiteral("---\n* * *\n_____"),
         {MarkdownBlock::rule(), MarkdownBlock::rule(), MarkdownBlock::rule()}},
        {"not rules", QStringLiteral("-*-\n--"), {MarkdownBlock::paragraph(QStringLiteral("-*- --"))}},
        {"spaced hyphens are a rule, not a list item", QStringLiteral("- - -"), {MarkdownBlock::rule()}},
        {"a heading ends a paragraph",
         QStringLiteral("text\n# Head\nmore"),
         {MarkdownBlock::paragraph(QStringLiteral("text")), MarkdownBlock::heading(1, QStringLiteral("Head")),
          MarkdownBlock::paragraph(QStringLiteral("more"))}},
        {"quote lines, an empty one kept",
         QStringLiteral("> a\n>\n> b"),
         {MarkdownBlock::quote(QStringLiteral("a  b"))}},
        {"a quote ends a paragraph and a plain line ends the quote",
         QStringLiteral("text\n>quoted\nafter"),
         {MarkdownBlock::paragraph(QStringLiteral("text")), MarkdownBlock::quote(QStringLiteral("quoted")),
          MarkdownBlock::paragraph(QStringLiteral("after"))}},
        {"fence with an information string",
         QStringLiteral("```swift title\n  let x = 1\n\n}\n```\nafter"),
         {codeBlock(u"swift", QStringLiteral("  let x = 1\n\n}")),
          MarkdownBlock::paragraph(QStringLiteral("after"))}},
        {"bare tilde fence; a backtick fence does not close it",
         QStringLiteral("~~~\na\n```\n ~~~ trailing"),
         {codeBlock(nullptr, QStringLiteral("a\n```"))}},
        {"unclosed fence takes every remaining line",
         QStringLiteral("para\n```\ncode\n\n# not a heading\n"),
         {MarkdownBlock::paragraph(QStringLiteral("para")),
          codeBlock(nullptr, QStringLiteral("code\n\n# not a heading\n"))}},
    };
    for (const auto& c : cases) {
        // A failed expectation does not end the loop, so the name tells which case went wrong.
        EXPECT_EQ(MarkdownParser::parse(c.markdown), c.blocks) << c.name;
    }
}

TEST(MarkdownParser, ParsesListsWithNestingAndNumbers) {
    // Levels come from the width of the indentation divided by two and rounded down: three spaces
    // give level 1, a tab counts as four and gives 2, and ten spaces would give 5 but are held at
    // 4. A change between ordered and unordered opens a new list at level 0, whereas a deeper item
    // joins the open list whatever its marker. A numeral outside ASCII still makes an ordered
    // item, only without a number. A marker needs both a space and some text after it, or the line
    // is a paragraph.
    const ParseCase cases[] = {
        {"every unordered marker",
         QStringLiteral("- a\n* b\n+ c\n\u2022 d"),
         {MarkdownBlock::list(false,
                              {Item{"a", 0, {}}, Item{"b", 0, {}}, Item{"c", 0, {}}, Item{"d", 0, {}}})}},
        {"ordered items keep their numbers",
         QStringLiteral("3. Item\n12) Other"),
         {MarkdownBlock::list(true, {Item{"Item", 0, 3}, Item{"Other", 0, 12}})}},
        {"not ordered items",
         QStringLiteral("3.Item\n4.\n12345. Five digits"),
         {MarkdownBlock::paragraph(QStringLiteral("3.Item 4. 12345. Five digits"))}},
        {"a marker with empty text is no item", QStringLiteral("-"), {MarkdownBlock::paragraph("-")}},
        {"non-ASCII numerals give an item without a number",
         QStringLiteral("\u0663. Arabic-Indic\n\u00bd) half"),
         {MarkdownBlock::list(true, {Item{"Arabic-Indic", 0, {}}, Item{"half", 0, {}}})}},
        {"indentation: two spaces per level, a tab counts four, at most level 4",
         QStringLiteral("- a\n  - b\n\t- c\n          - d\n   - e"),
         {MarkdownBlock::list(false, {Item{"a", 0, {}}, Item{"b", 1, {}}, Item{"c", 2, {}}, Item{"d", 4, {}},
                                      Item{"e", 1, {}}})}},
        {"an indented line continues the last item, an unindented one starts a paragraph",
         QStringLiteral("- first\n  more text\n\tand more\nafter"),
         {MarkdownBlock::list(false, {Item{"first more text and more", 0, {}}}),
          MarkdownBlock::paragraph(QStringLiteral("after"))}},
        {"ordered then unordered at level 0 makes two lists",
         QStringLiteral("1. one\n- two"),
         {MarkdownBlock::list(true, {Item{"one", 0, 1}}), MarkdownBlock::list(false, {Item{"two", 0, {}}})}},
        {"an item of the other kind nested deeper joins the open list",
         QStringLiteral("1. one\n  - two"),
         {MarkdownBlock::list(true, {Item{"one", 0, 1}, Item{"two", 1, {}}})}},
        {"a list ends a paragraph and a quote",
         QStringLiteral("text\n- a\n> q\n- b"),
         {MarkdownBlock::paragraph("text"), MarkdownBlock::list(false, {Item{"a", 0, {}}}),
          MarkdownBlock::quote("q"), MarkdownBlock::list(false, {Item{"b", 0, {}}})}},
        {"inline markup stays in items",
         QStringLiteral("- **bold** [link](x)"),
         {MarkdownBlock::list(false, {Item{"**bold** [link](x)", 0, {}}})}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkdownParser::parse(c.markdown), c.blocks) << c.name;
    }
}

TEST(MarkdownParser, CarriageReturnLineFeedParsesLikeLineFeed) {
    // Touches every place where a stray carriage return could show: a heading, a joined paragraph,
    // a continued item, a fence's language and its code, and a quote.
    const QString lf = QStringLiteral("# T\n\npara\nline\n\n- a\n  b\n1. x\n```c\ncode\n```\n> q");
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(MarkdownParser::parse(crlf), MarkdownParser::parse(lf));
    // Guards against both sides being equally wrong. The six are the heading, the paragraph, the
    // unordered list, the ordered list, the code and the quote.
    EXPECT_EQ(MarkdownParser::parse(lf).size(), 6u);
}

TEST(MarkdownParser, StripInlineRemovesMarkup) {
    // Markup is removed only when it is complete and encloses something on one line: a lone "*",
    // an empty pair of backticks and bold text broken by a line feed stay as written. Single
    // underscores are not markup here, though double ones are. A link is replaced by its text,
    // even when its target is empty, and markup inside that text is removed as well.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("see [the docs](https://x.test/a) now"), QStringLiteral("see the docs now")},
        {QStringLiteral("[text]()"), QStringLiteral("text")},
        {QStringLiteral("**bold** and __also__"), QStringLiteral("bold and also")},
        {QStringLiteral("*it* and `code` here"), QStringLiteral("it and code here")},
        {QStringLiteral("***both***"), QStringLiteral("both")},
        {QStringLiteral("_single underscores stay_"), QStringLiteral("_single underscores stay_")},
        {QStringLiteral("a * b"), QStringLiteral("a * b")},
        {QStringLiteral("*"), QStringLiteral("*")},
        {QStringLiteral("``"), QStringLiteral("``")},
        {QStringLiteral("**not\nacross** lines"), QStringLiteral("**not\nacross** lines")},
        {QStringLiteral("[**bold link**](u)"), QStringLiteral("bold link")},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(MarkdownParser::stripInline(input), expected) << input.toStdString();
    }
}

// Brackets and parentheses that nothing closes cost linear time: links elsewhere in the text are
// still removed instead of the whole step giving up.
TEST(MarkdownParser, UnclosedLinkMarkupLeavesOtherLinksRemoved) {
    const QString brackets(20000, u'[');
    // Five thousand link openings, none of which has the closing parenthesis it needs.
    const QString openTargets = QStringLiteral("[x](").repeated(5000);
    // In the last case a target ends at the first closing parenthesis, so "[g](h(i))" turns into
    // "g" and leaves the second ")" behind. A link without text, such as "[](d)", is kept, and so
    // are brackets with no parenthesis directly after them.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("see [the docs](u) and **bold** ") + brackets,
         QStringLiteral("see the docs and bold ") + brackets},
        {QStringLiteral("[docs](u) ") + openTargets + QStringLiteral(" *it*"),
         QStringLiteral("docs ") + openTargets + QStringLiteral(" it")},
        {QStringLiteral("[a]b [c] [](d) [[e](f) [g](h(i)) x](y)"),
         QStringLiteral("[a]b [c] [](d) [e g) x](y)")},
    };
    for (const auto& [input, expected] : cases) {
        // Only the start of the input is printed, because the long cases run to more than 20,000
        // characters.
        EXPECT_EQ(MarkdownParser::stripInline(input), expected) << input.left(40).toStdString();
    }

    // Repeats the check through plainText with several paragraphs, each of which has a link to
    // remove in front of its unclosed brackets.
    QString document;
    QString expected;
    for (int paragraph = 0; paragraph < 4; ++paragraph) {
        document += QStringLiteral("[link](u) ") + brackets + QStringLiteral("\n\n");
        // Blocks are separated by one blank line, with none before the first or after the last,
        // although the document itself ends in line feeds.
        expected += (paragraph > 0 ? QStringLiteral("\n\n") : QString()) + QStringLiteral("link ") + brackets;
    }
    EXPECT_EQ(MarkdownParser::plainText(document), expected);
}

TEST(MarkdownParser, PlainTextOfEachBlock) {
    // A rule or an empty code block gives no text and no extra blank line. Ordered items are
    // written with a full stop whatever their marker was, so "7)" becomes "7."; items without a
    // number take their position in the list instead. Nested bullets are indented by two spaces
    // per level. Code is copied unchanged, so the asterisks in "**kept**" stay.
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("---"), QString()},
        {QStringLiteral("## **Title**\n\nSome *text*.\n\n> a [quote](u)"),
         QStringLiteral("Title\n\nSome text.\n\na quote")},
        {QStringLiteral("7) seven\n8) **eight**"), QStringLiteral("7. seven\n8. eight")},
        {QStringLiteral("\u0663. first\n\u0664. second"), QStringLiteral("1. first\n2. second")},
        {QStringLiteral("- top\n  - nested\n    - deeper"),
         QStringLiteral("\u2022 top\n  \u2022 nested\n    \u2022 deeper")},
        {QStringLiteral("before\n\n---\n\n```\n**kept** as is\n```\nafter"),
         QStringLiteral("before\n\n**kept** as is\n\nafter")},
        {QStringLiteral("```\n```\ntext"), QStringLiteral("text")},
    };
    for (const auto& [markdown, expected] : cases) {
        EXPECT_EQ(MarkdownParser::plainText(markdown), expected) << markdown.toStdString();
    }
}

} // namespace
