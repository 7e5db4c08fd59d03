#include "AI/TokenEstimator.h"

#include <gtest/gtest.h>

using velmo::core::TokenEstimator;

namespace {

TEST(TokenEstimator, EstimatesFromTheUtf8Size) {
    struct Case {
        QString text;
        int tokens;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"a", 1},
        {QString(10, u'x'), 3},
        {QString(34, u'x'), 10},
        {QString(35, u'x'), 11},
        // Two bytes each in UTF-8.
        {QString(17, QChar(0x00E9)), 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TokenEstimator::estimate(c.text), c.tokens) << c.text.toStdString();
    }
}

TEST(TokenEstimator, TruncateHeadKeepsTheBeginningUpToAWordEnd) {
    const QString longWord(40, u'w');
    struct Case {
        QString text;
        int tokens;
        QString result;
    };
    const std::vector<Case> cases = {
        {"alpha beta gamma", 2, "alpha …"},
        {longWord, 2, "wwwwww …"},
        {"alpha beta gamma", 5, "alpha beta gamma"},
        {"  fits, untrimmed  ", 100, "  fits, untrimmed  "},
        {"", 0, ""},
        {"alpha", 0, ""},
        {"alpha", -3, ""},
        // Cut at a line break too, and trimmed before the ellipsis.
        {"one two\nthree four five", 3, "one two …"},
        // Six bytes keep "abc", one é and half of the next: the half becomes a replacement character.
        {QStringLiteral("abc\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"), 2, QStringLiteral("abc\u00E9\uFFFD …")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TokenEstimator::truncateHead(c.text, c.tokens), c.result) << c.text.toStdString();
    }
}

TEST(TokenEstimator, TruncateTailKeepsTheEndFromALineOrWordStart) {
    struct Case {
        QString text;
        int tokens;
        QString result;
    };
    const std::vector<Case> cases = {
        {"alpha beta\ngamma delta", 4, "… gamma delta"},
        {"alpha beta gamma delta", 4, "… gamma delta"},
        {QString(40, u'w'), 2, "… wwwwww"},
        {"short", 10, "short"},
        {"alpha", 0, ""},
        // The last six bytes start in the middle of an é; with no space the repaired piece stays.
        {QStringLiteral("\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9x"), 2,
         QStringLiteral("… \uFFFD\u00E9\u00E9x")},
        // A character cut in half goes with the partial word before the space.
        {QStringLiteral("\u00E9\u00E9\u00E9 \u00E9b"), 2, QStringLiteral("… \u00E9b")},
        {QStringLiteral("\U0001F600\U0001F600 ab"), 2, "… ab"},
        // White space after the cut goes too.
        {"alpha beta\n\n  gamma", 3, "… gamma"},
        {"one two three   ", 3, "… three"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TokenEstimator::truncateTail(c.text, c.tokens), c.result) << c.text.toStdString();
    }
}

} // namespace
