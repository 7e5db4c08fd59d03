/*
 * Checks the text helpers that work on user-perceived characters, Unicode white space, canonical
 * equivalence and words. The expected values are spelled out as code points where two spellings
 * look the same on screen. Tables hold most inputs, and the input is printed on a failure so that
 * the row can be found.
 */
#include "Text/TextRules.h"

#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

struct CountCase {
    QString text;
    qsizetype graphemes;
};

// The expected numbers count extended grapheme clusters, not code units: the thumb with its skin
// tone takes four UTF-16 units and counts once.
TEST(TextRules, GraphemeCountsUserPerceivedCharacters) {
    const CountCase cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("e\u0301"), 1},                      // e + combining acute
        {QString::fromUtf8("👍🏽"), 1},                  // emoji with skin tone
        {QString::fromUtf8("👨‍👩‍👧‍👦"), 1}, // family joined by ZWJ
        {QString::fromUtf8("🇩🇪🇫🇷"), 2},                      // two flags
        {QStringLiteral("\r\n"), 1},                         // CR LF is one character
        {QStringLiteral("a\r\n\rb\n"), 5},                   // a lone CR and LF count alone
        {QString::fromUtf8("क्या"), 1},                       // a Devanagari conjunct with its vowel sign
        {QString::fromUtf8("a😀b"), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::graphemeCount(c.text), c.graphemes) << c.text.toStdString();
    }
}

TEST(TextRules, PrefixAndSuffixNeverSplitACharacter) {
    // Four characters in eight UTF-16 units: a, the thumb with its skin tone (4 units), e with its
    // accent (2 units), and z. A cut by units at 2 would land inside the thumb.
    const QString text = QString::fromUtf8("a👍🏽e\u0301z");
    EXPECT_EQ(text::graphemePrefix(text, 2), QString::fromUtf8("a👍🏽"));
    EXPECT_EQ(text::graphemePrefix(text, 3), QString::fromUtf8("a👍🏽e\u0301"));
    // A count beyond the length gives the whole text instead of an error.
    EXPECT_EQ(text::graphemePrefix(text, 99), text);
    EXPECT_EQ(text::graphemePrefix(text, 0), QString());
    EXPECT_EQ(text::graphemeSuffix(text, 2), QString::fromUtf8("e\u0301z"));
    EXPECT_EQ(text::graphemeSuffix(text, 99), text);
    EXPECT_EQ(text::graphemes(text).size(), 4);
}

TEST(TextRules, TrimsAtBothEnds) {
    const QString nbsp = QStringLiteral("\u00A0");
    struct Case {
        QString input;
        QString all;
        // Trimming of spaces and tabs that stops at a line break. In the row with a space, a line
        // feed and a space, only the outer spaces go and the line feed stays; the row that starts
        // and ends with line breaks is left untouched.
        QString horizontal;
    };
    const Case cases[] = {
        {QStringLiteral("  a b  "), QStringLiteral("a b"), QStringLiteral("a b")},
        {QStringLiteral("\n\t a \r\n"), QStringLiteral("a"), QStringLiteral("\n\t a \r\n")},
        {QStringLiteral("\t a \t"), QStringLiteral("a"), QStringLiteral("a")},
        {nbsp + QStringLiteral("a") + QStringLiteral("\u2003"), QStringLiteral("a"), QStringLiteral("a")},
        {QStringLiteral("\u0085a\u2028"), QStringLiteral("a"), QStringLiteral("\u0085a\u2028")},
        {QStringLiteral(" \n "), QString(), QStringLiteral("\n")},
        {QStringLiteral("\u200Ba"), QStringLiteral("\u200Ba"),
         QStringLiteral("\u200Ba")}, // zero width space is no space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::trimmed(c.input), c.all) << c.input.toStdString();
        EXPECT_EQ(text::trimmedHorizontal(c.input), c.horizontal) << c.input.toStdString();
    }
    // The set is removed from both ends until a character outside it is met: the question mark is
    // not in the set, so it stays and shields what comes before it.
    EXPECT_EQ(text::trimmedOf(QStringLiteral("..!what?;!"), QStringLiteral(".!;")), QStringLiteral("what?"));
    EXPECT_EQ(text::trimmedOf(QStringLiteral(",,"), QStringLiteral(",")), QString());
}

TEST(TextRules, CanonicalEquivalence) {
    const QString composed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    EXPECT_TRUE(text::canonicallyEqual(composed, decomposed));
    EXPECT_FALSE(text::canonicallyEqual(composed, QStringLiteral("cafe")));
    EXPECT_EQ(text::nfc(decomposed), composed);

    // The decomposed word has five code units and the composed one four, so a comparison unit by
    // unit would fail here.
    EXPECT_TRUE(text::hasCanonicalPrefix(decomposed + QStringLiteral(" au lait"), composed));
    EXPECT_TRUE(text::hasCanonicalPrefix(composed + QStringLiteral("!"), decomposed));
    // "e" is not a prefix of "é": the prefix would end inside a character.
    EXPECT_FALSE(text::hasCanonicalPrefix(QStringLiteral("e\u0301"), QStringLiteral("e")));
    // U+20DD encloses the x and has no composed form with it, so normalising alone would leave x
    // as a prefix; the end of the prefix must also be a character boundary.
    EXPECT_FALSE(text::hasCanonicalPrefix(QStringLiteral("x\u20DD"), QStringLiteral("x")));
    EXPECT_TRUE(text::hasCanonicalPrefix(QStringLiteral("abc"), QString()));
}

// The words come out in lower case. Digits, superscripts and fractions count as numbers and stay,
// while the plus sign and the emoji separate.
TEST(TextRules, WordRuleSplitsAtEverythingButLettersMarksAndNumbers) {
    struct Case {
        QString text;
        QStringList words;
    };
    const Case cases[] = {
        {QStringLiteral("Don't stop"), {QStringLiteral("don"), QStringLiteral("t"), QStringLiteral("stop")}},
        {QStringLiteral("e-mail me at 9.30!"),
         {QStringLiteral("e"), QStringLiteral("mail"), QStringLiteral("me"), QStringLiteral("at"),
          QStringLiteral("9"), QStringLiteral("30")}},
        {QStringLiteral("  ...  "), {}},
        {QString::fromUtf8("क्या आप"), {QString::fromUtf8("क्या"), QString::fromUtf8("आप")}},
        {QStringLiteral("ÉCOLE Straße"), {QStringLiteral("école"), QStringLiteral("straße")}},
        {QStringLiteral("İstanbul"), {QStringLiteral("i\u0307stanbul")}}, // full lower case, no locale
        {QStringLiteral("x²+½"), {QStringLiteral("x²"), QStringLiteral("½")}},
        {QString::fromUtf8("smile😀please"), {QStringLiteral("smile"), QStringLiteral("please")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::words(c.text), c.words) << c.text.toStdString();
    }
}

} // namespace
