#include "Markdown/MarkdownParser.h"
#include "Markdown/MarkdownStream.h"
#include "support/QStringPrinter.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

// Lines of every kind the parser knows, and lines that only look like one: each may open, close,
// continue or reopen a block, so random runs of them meet every way a block can end.
const QStringList& lineKinds() {
    static const QStringList kinds{
        u""_s,
        u"  "_s,
        u"# Heading one"_s,
        u"### Third **level** ##"_s,
        u"#not a heading"_s,
        u"A paragraph with `code` and [a link](https://example.com)."_s,
        u"more of it, wrapped"_s,
        u"Grüße, naïve café — 日本語の文 and 😀 emoji 👩‍💻"_s,
        u"- an item"_s,
        u"* another *item*"_s,
        u"  - nested item"_s,
        u"\t+ tabbed item"_s,
        u"  continued item text"_s,
        u"1. first"_s,
        u"12) twelfth"_s,
        u"\u0663. Arabic-Indic numeral"_s,
        u"3.no space"_s,
        u"-"_s,
        u"> quoted"_s,
        u">"_s,
        u"---"_s,
        u"* * *"_s,
        u"```"_s,
        u"```python extra"_s,
        u"~~~"_s,
        u"  ```   indented fence"_s,
        u"    print('x')  "_s,
        u"| a | b |"_s,
        u"|---|---|"_s,
        u"| 1 | 2 |"_s,
    };
    return kinds;
}

QString randomText(QRandomGenerator& random) {
    const QStringList& kinds = lineKinds();
    QString text;
    const int lines = random.bounded(1, 40);
    for (int line = 0; line < lines; ++line) {
        text += kinds[random.bounded(int(kinds.size()))];
        const int end = random.bounded(10);
        text += end < 6 ? u"\n"_s : end < 9 ? u"\r\n"_s : u"\r"_s;
    }
    // Every other text ends in the middle of a line.
    if (random.bounded(2) == 0) {
        text.chop(random.bounded(1, int(std::min<qsizetype>(text.size(), 12))));
    }
    return text;
}

// Cuts `text` into pieces of random lengths, some of one character, which may split a line
// ending's carriage return from its line feed and an emoji's surrogates from each other.
QList<QStringView> randomPieces(QStringView text, QRandomGenerator& random) {
    QList<QStringView> pieces;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = std::min(text.size() - at, qsizetype(random.bounded(1, 24)));
        pieces.append(text.sliced(at, length));
        at += length;
    }
    return pieces;
}

TEST(MarkdownStream, StreamedPiecesGiveTheBlocksOfTheWholeTextAtEveryStep) {
    QRandomGenerator random(20240611);
    for (int round = 0; round < 400; ++round) {
        const QString text = randomText(random);
        MarkdownStream stream;
        std::vector<MarkdownBlock> before;
        for (const QStringView piece : randomPieces(text, random)) {
            const std::size_t changed = stream.append(piece);
            const std::vector<MarkdownBlock> whole = MarkdownParser::parse(stream.text());
            ASSERT_TRUE(stream.blocks() == whole) << "after " << stream.text().toStdString();
            // The blocks said to be kept are the ones from before.
            ASSERT_LE(changed, before.size());
            ASSERT_TRUE(std::equal(before.begin(), before.begin() + std::ptrdiff_t(changed), whole.begin()))
                << "after " << stream.text().toStdString();
            before = whole;
        }
        EXPECT_EQ(stream.text(), text);
    }
}

TEST(MarkdownStream, ReparsesOnlyFromTheLastLineNoOpenBlockReaches) {
    const struct {
        const char* what;
        QString text;
        std::size_t kept; // blocks kept when a piece follows
    } cases[] = {
        {"nothing yet", u""_s, 0},
        {"an open paragraph", u"para\nmore"_s, 0},
        {"a paragraph closed by a blank line", u"para\n\nnext"_s, 1},
        {"a heading closes at once", u"# Title\nnext"_s, 1},
        {"a rule closes at once", u"para\n---\n"_s, 2},
        {"a list stays open past its line end", u"- a\n- b\n"_s, 0},
        {"a closed list", u"- a\n\n- b"_s, 1},
        {"an open fence holds its blank lines", u"text\n\n```\ncode\n\nmore\n"_s, 1},
        {"a closed fence", u"```\ncode\n```\nafter"_s, 1},
        {"a carriage return without its line feed", u"# Title\r"_s, 0},
        {"line ends of both kinds", u"# Title\r\n\r\npara\r\n"_s, 1},
    };
    for (const auto& c : cases) {
        MarkdownStream stream(c.text);
        EXPECT_EQ(stream.append(u"x"), c.kept) << c.what;
        EXPECT_TRUE(stream.blocks() == MarkdownParser::parse(c.text + u'x')) << c.what;
    }
}

TEST(MarkdownStream, SettingTheTextStartsOver) {
    MarkdownStream stream(u"# One\n\npara\n\n"_s);
    stream.setText(u"- item\n"_s);
    stream.append(u"- more");
    EXPECT_TRUE(stream.blocks() == MarkdownParser::parse(u"- item\n- more"));
    EXPECT_EQ(stream.text(), u"- item\n- more"_s);
}

} // namespace
