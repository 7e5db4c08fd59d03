/*
 * Checks the wrapper around ICU regular expressions: matching, groups, replacement by template or
 * by function, and what happens when a pattern is bad or a match costs too much. A pattern that
 * does not compile ends the process at construction. An operation that runs out of its limit
 * returns nullopt, which is why results are compared with true, false or a text and not used as
 * plain values. A MatchBudget is passed to successive calls and carries its spent state from one
 * to the next.
 */
#include "Text/RegularExpression.h"

#include <gtest/gtest.h>

using velmo::core::text::MatchBudget;
using velmo::core::text::RegularExpression;

namespace {

TEST(RegularExpression, UsesIcuSemantics) {
    // \s covers no-break and other Unicode spaces; \b works on Unicode letters.
    EXPECT_EQ(RegularExpression(QStringLiteral("\\s+"))
                  .replaceAll(QStringLiteral("a\u00A0\u2003b"), QStringLiteral(" ")),
              QStringLiteral("a b"));
    EXPECT_EQ(RegularExpression(QStringLiteral("\\bé\\w+")).contains(QStringLiteral("l'été")), true);
    // "." does not match a line break unless asked.
    EXPECT_EQ(RegularExpression(QStringLiteral("a.b")).contains(QStringLiteral("a\nb")), false);
    EXPECT_EQ(RegularExpression(QStringLiteral("(?s)a.b")).contains(QStringLiteral("a\nb")), true);
}

TEST(RegularExpression, CaseInsensitiveAndGroups) {
    const RegularExpression expression(QStringLiteral("<(script)[^>]*>"), true);
    const auto matches = expression.allMatches(QStringLiteral("x<SCRIPT a=1>y<script>"));
    ASSERT_TRUE(matches.has_value());
    ASSERT_EQ(matches->size(), 2u);
    // Group 0 is the whole match and group 1 the first parenthesis. Groups keep the case of the
    // input even when the match ignores case.
    EXPECT_EQ((*matches)[0].groups[1], QStringLiteral("SCRIPT"));
    EXPECT_EQ((*matches)[0].start(), 1);
    EXPECT_EQ((*matches)[1].groups[0], QStringLiteral("<script>"));

    EXPECT_EQ(RegularExpression(QStringLiteral("(\\w)(\\d)"))
                  .replaceAll(QStringLiteral("a1 b2"), QStringLiteral("$2$1")),
              QStringLiteral("1a 2b"));
    const auto doubled = RegularExpression(QStringLiteral("\\d+"))
                             .replaceAll(QStringLiteral("3 and 40"), [](const RegularExpression::Match& m) {
                                 return QString::number(m.groups[0].toInt() * 2);
                             });
    EXPECT_EQ(doubled, QStringLiteral("6 and 80"));
}

// Patterns are constants of the code: one that does not compile must fail loudly wherever it is
// first used, never fall back unseen.
TEST(RegularExpressionDeathTest, APatternThatDoesNotCompileEndsTheProgramWithIcusError) {
    // The threadsafe style runs the test binary again for the child process instead of only
    // forking, so threads left by other tests do not disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RegularExpression(QStringLiteral("(")), "U_REGEX_MISMATCHED_PAREN at offset 1\\): \\(");
    EXPECT_DEATH(RegularExpression(QStringLiteral("<(?i:script))\\s*>")), "U_REGEX_MISMATCHED_PAREN");
    EXPECT_DEATH(RegularExpression(QStringLiteral("[a-"), true), "U_REGEX");
}

TEST(RegularExpression, UnmatchedGroup) {
    const auto matches = RegularExpression(QStringLiteral("a(x)?")).allMatches(QStringLiteral("a"));
    ASSERT_TRUE(matches.has_value());
    // A start of -1 marks a group that took no part in the match; its text alone could not be told
    // from a group that matched nothing.
    EXPECT_EQ((*matches)[0].starts[1], -1);
    EXPECT_TRUE((*matches)[0].groups[1].isEmpty());
}

TEST(RegularExpression, CatastrophicBacktrackingHitsTheTimeLimit) {
    const RegularExpression expression(QStringLiteral("(a+)+$"), false,
                                       {.timeLimit = 50, .stackLimitBytes = 1 << 20});
    // The nested plus can split 40 letters in 2^39 ways, and the final b makes the end anchor fail
    // for each of them, so the search cannot finish in reasonable time.
    const QString hostile = QString(40, QLatin1Char('a')) + QStringLiteral("b");
    EXPECT_EQ(expression.contains(hostile), std::nullopt);
    EXPECT_EQ(expression.replaceAll(hostile, QStringLiteral("x")), std::nullopt);
    // The same object still works after a run that was cut off.
    EXPECT_EQ(expression.contains(QStringLiteral("aaa")), true);
}

// Operations that share a budget stop once it is spent, though each is within its own limits.
TEST(RegularExpression, OperationsSharingABudgetStopOnceItIsSpent) {
    const RegularExpression catastrophic(QStringLiteral("(a+)+$"), false,
                                         {.timeLimit = 1000, .stackLimitBytes = 0});
    const RegularExpression letter(QStringLiteral("a"));
    const QString hostile = QString(40, QLatin1Char('a')) + QStringLiteral("b");

    // The budget of 5 is far below the expression's own limit of 1000, so it is the budget that
    // ends the match.
    MatchBudget budget(5);
    EXPECT_EQ(catastrophic.replaceAll(hostile, QStringLiteral("x"), budget), std::nullopt);
    EXPECT_TRUE(budget.isSpent());
    EXPECT_EQ(letter.replaceAll(QStringLiteral("aba"), QStringLiteral("c"), budget), std::nullopt);
    // Without the budget the same call succeeds, so the refusal above came from the spent budget
    // and not from the expression.
    EXPECT_EQ(letter.replaceAll(QStringLiteral("aba"), QStringLiteral("c")), QStringLiteral("cbc"));

    // A thousand quick calls fit into a budget of 100, so a call must not be charged a whole unit
    // just for being made.
    MatchBudget ample(100);
    for (int call = 0; call < 1000; ++call) {
        ASSERT_EQ(letter.replaceAll(QStringLiteral("aba"), QStringLiteral("c"), ample),
                  QStringLiteral("cbc"));
    }
    EXPECT_FALSE(ample.isSpent());
}

} // namespace
