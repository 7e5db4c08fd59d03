/*
 * Checks how an ErrorBodyExcerpt gathers an error body line by line until it has enough. Lines are
 * joined with nothing between them, and the reading stops once the characters or the lines go past
 * the limit. The running character count must agree with text::graphemeCount over the joined text,
 * even when a character is split between two lines.
 */
#include "Net/ErrorBodyExcerpt.h"
#include "Text/TextRules.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

constexpr qsizetype limit = 2000;

// 2,000 Devanagari letters (KA to HA), one character each: exactly at the limit, not past it.
QString devanagariLetters() {
    QString letters;
    for (qsizetype i = 0; i < limit; ++i) {
        // Steps through 37 letters, U+0915 to U+0939, and starts over. Each takes three bytes in
        // UTF-8, so a count of bytes would pass the limit long before 2,000 characters.
        letters.append(QChar(char16_t(0x0915 + i % 0x25)));
    }
    return letters;
}

TEST(ErrorBodyExcerpt, EmptyLinesAfterTextStopTheReadingOneLinePastTheLimit) {
    ErrorBodyExcerpt excerpt(limit);
    const QString letters = devanagariLetters();
    excerpt.addLine(letters.toUtf8());
    ASSERT_EQ(excerpt.characters(), limit);
    ASSERT_FALSE(excerpt.isComplete());
    qsizetype offered = 1;
    // The upper bound ends the loop if the excerpt should fail to complete.
    while (!excerpt.isComplete() && offered < 300'001) {
        excerpt.addLine({});
        ++offered;
    }
    // Empty lines add no characters, so the line count ends the reading: one line of text and
    // 2,000 empty ones make 2,001.
    EXPECT_EQ(offered, limit + 1);
    EXPECT_EQ(excerpt.lines(), limit + 1);
    excerpt.addLine("after the end");
    EXPECT_EQ(excerpt.lines(), limit + 1);
    EXPECT_EQ(excerpt.text(), letters);
}

TEST(ErrorBodyExcerpt, TheLineThatCrossesTheLimitIsKeptWholeAndNothingAfterIt) {
    ErrorBodyExcerpt excerpt(10);
    excerpt.addLine("123456789");
    EXPECT_FALSE(excerpt.isComplete());
    excerpt.addLine("abc");
    EXPECT_TRUE(excerpt.isComplete());
    excerpt.addLine("never");
    EXPECT_EQ(excerpt.text(), QStringLiteral("123456789abc"));
    // Nine characters are under the limit of 10; three more make 12, which is past it and closes
    // the excerpt.
    EXPECT_EQ(excerpt.characters(), 12);
}

// Lines joined with nothing between them can merge characters at the seam; the running count must
// equal a count of the whole text after every line.
TEST(ErrorBodyExcerpt, CountsCharactersThatSpanTwoLinesOnce) {
    // For the flags, the first half counts as 1, the next two halves give 2, and the last one
    // completes the second flag, so the count stays 2. In the invalid case the literal is split
    // because the b would otherwise be read as part of the hex escape.
    const std::vector<std::pair<const char*, std::vector<QByteArray>>> cases = {
        {"combiningMark", {"cafe", "\u0301 au lait"}},
        {"flagHalves", {"\U0001F1E9", "\U0001F1EA\U0001F1EB", "\U0001F1F7"}},
        {"zwjSequence", {"\U0001F469\u200D", "\U0001F4BB ok"}},
        {"hangulJamo", {"\u1100", "\u1161", "\u11A8"}},
        {"devanagariVowelSign", {"\u0915", "\u093F\u0915", "\u094D\u0937"}},
        {"invalidUtf8",
         {"a\xFF", "\xCC\x81"
                   "b"}},
    };
    for (const auto& [name, lines] : cases) {
        ErrorBodyExcerpt excerpt(limit);
        QString joined;
        for (const QByteArray& line : lines) {
            excerpt.addLine(line);
            // Decodes line by line, as the excerpt is expected to, so a broken byte at the end of
            // one line can't absorb bytes of the next.
            joined += QString::fromUtf8(line);
            EXPECT_EQ(excerpt.characters(), text::graphemeCount(joined)) << name;
        }
        EXPECT_EQ(excerpt.text(), joined) << name;
    }
}

} // namespace
} // namespace velmo::core
