/*
 * Checks the filter that reduces typed text to the digits of a sign-in code, including
 * Arabic-Indic and mathematical bold ones, and the count that measures a code in characters rather
 * than UTF-16 units.
 */
#include "Screens/SignIn/SignInCode.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::app;
using namespace Qt::StringLiterals;

TEST(SignInCode, KeepsTheFirstSixNumbersOfAnyScript) {
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {u"123 456"_s, u"123456"_s},
        {u"1234567"_s, u"123456"_s},
        {u"12-34-ab"_s, u"1234"_s},
        {u"code: 98 76 54 32"_s, u"987654"_s},
        {u"\u0661\u0662\u0663\u0664\u0665\u0666\u0667"_s, u"\u0661\u0662\u0663\u0664\u0665\u0666"_s},
        // Mathematical bold digits lie outside the basic plane: each is one character.
        {u"\U0001D7CF\U0001D7D0 345 6 7"_s, u"\U0001D7CF\U0001D7D03456"_s},
        {u"letters"_s, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filteredSignInCode(c.typed), c.kept) << c.typed.toStdString();
        EXPECT_LE(signInCodeCharacters(filteredSignInCode(c.typed)), signInCodeLength);
    }
    // The two bold digits take two UTF-16 units each, so size() would be 8 here while the count is
    // 6.
    EXPECT_EQ(signInCodeCharacters(u"\U0001D7CF\U0001D7D01234"_s), 6);
}
