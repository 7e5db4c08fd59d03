/*
 * Checks the plain text that RTFTextReader::text extracts from RTF bytes. A table of named samples
 * runs through one parameterised test that compares the whole output, so stray spaces and line
 * breaks count too. Separate tests cover the nesting limit and input that is not RTF or stops
 * midway. The cancellation flag passed to the reader stays false throughout.
 */
#include "Services/ImportLimits.h"
#include "Services/RTFTextReader.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace velmo::app {
namespace {

struct RTFCase {
    // Becomes the suffix of the test's name through the lambda at the end of the table, so it has
    // to be unique and made of characters GoogleTest accepts there.
    const char* name;
    // Turned into a QByteArray from a C string, so a sample ends at its first zero byte and cannot
    // contain one.
    const char* rtf;
    const char16_t* text;
};

class RTFTextReaderTest : public testing::TestWithParam<RTFCase> {};

TEST_P(RTFTextReaderTest, ReadsTheBodyText) {
    const std::atomic<bool> cancelled = false;
    const auto text = RTFTextReader::text(QByteArray(GetParam().rtf), cancelled);
    // Stops here on failure, because the next line dereferences the result.
    ASSERT_TRUE(text.hasValue());
    EXPECT_EQ(*text, QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, RTFTextReaderTest,
    testing::Values(
        RTFCase{"ParagraphsLinesAndTabs",
                R"({\rtf1\ansi\deff0 {\fonttbl{\f0\fswiss Helvetica;}}{\colortbl;\red255\green0\blue0;})"
                R"(\pard\plain First paragraph\par Second\line line\tab tabbed\par})",
                u"First paragraph\nSecond\nline\ttabbed\n"},
        RTFCase{"TablesRowByRow",
                R"({\rtf1\ansi \trowd\cellx1000\cellx2000 \intbl Name\cell Role\cell\row)"
                R"( \trowd\cellx1000\cellx2000 \intbl Ada\cell Engineer\cell\row})",
                u"Name\tRole\t\nAda\tEngineer\t\n"},
        RTFCase{"WindowsCodePageBytes", R"({\rtf1\ansi\ansicpg1252 \'93Quoted\'94 caf\'e9 \'80 5})",
                u"\u201cQuoted\u201d caf\u00e9 \u20ac 5"},
        RTFCase{"MacCodePageAndNothingAfterTheDocument", R"({\rtf1\mac caf\'8e}{\rtf1\pca ignored})",
                u"caf\u00e9"},
        RTFCase{"DosWesternCodePage", R"({\rtf1\pca caf\'82 na\'8bve})", u"caf\u00e9 na\u00efve"},
        RTFCase{"UnicodeWithFallbacksSkipped",
                R"({\rtf1\ansi Price \u8364? and \uc2\u8220\'93\'93quote\u8221??})",
                u"Price \u20ac and \u201cquote\u201d"},
        RTFCase{"NegativeUnicodeValuesWrap", R"({\rtf1 \u-3913?bullet})", u"\uf0b7bullet"},
        RTFCase{"SurrogatePairsStayAndHalvesAreReplaced",
                R"({\rtf1 \u-10179?\u-8704? \u55357? \u56832?x{\uc0\u55357 A\u56832}})",
                u"\U0001F600 \uFFFD \uFFFDx\uFFFDA\uFFFD"},
        RTFCase{"FallbackCountIsScopedToItsGroup", R"({\rtf1 {\uc0 \u233}\u233?!})", u"\u00e9\u00e9!"},
        RTFCase{"SkippedDestinations",
                R"({\rtf1{\info{\title Secret title}{\author Someone}}{\*\generator Writer 1.0;})"
                R"({\stylesheet{\s0 Normal;}}{\header Page header}{\pict\pngblip\bin4 {}}}}visible})",
                u"visible"},
        RTFCase{"FieldsKeepTheirResultNotTheirInstruction",
                R"({\rtf1 See {\field{\*\fldinst{HYPERLINK "https://example.com"}}{\fldrslt{the site}}}.})",
                u"See the site."},
        RTFCase{
            "EscapedCharactersAndSymbols",
            R"({\rtf1 a\{b\}c\\d\~e\-f\_g\emdash h\endash i\bullet j\lquote k\rquote l\ldblquote m\rdblquote})",
            u"a{b}c\\d\u00a0ef\u2011g\u2014h\u2013i\u2022j\u2018k\u2019l\u201cm\u201d"},
        RTFCase{"ControlWordsEndAtTheirDelimiter", R"({\rtf1\b bold\b0 plain\fs24-1 text})",
                u"boldplain-1 text"}),
    [](const testing::TestParamInfo<RTFCase>& info) { return std::string(info.param.name); });

TEST(RTFTextReaderLimitsTest, RefusesNestingBeyondTheLimitAndReadsUpToIt) {
    const std::atomic<bool> cancelled = false;
    // Builds exactly `depth` groups, counting the outer one: depth 3 gives "{\rtf1 {{deep}}}". The
    // depth must be at least 1.
    const auto nested = [](int depth) {
        return QByteArray("{\\rtf1 ") + QByteArray(depth - 1, '{') + "deep" + QByteArray(depth, '}');
    };
    const auto withinLimit = RTFTextReader::text(nested(ImportLimits::maximumGroupDepth), cancelled);
    ASSERT_TRUE(withinLimit.hasValue());
    EXPECT_EQ(*withinLimit, QStringLiteral("deep"));

    // One level past the limit pins the boundary; a million levels must end in the same error and
    // not exhaust the stack.
    for (const int depth : {ImportLimits::maximumGroupDepth + 1, 1'000'000}) {
        const auto tooDeep = RTFTextReader::text(nested(depth), cancelled);
        ASSERT_FALSE(tooDeep.hasValue()) << depth;
        EXPECT_EQ(tooDeep.error(), RTFTextReader::Failure::nestedTooDeeply) << depth;
    }
}

TEST(RTFTextReaderLimitsTest, TextThatIsNotRTFAndBrokenEndsAreHandled) {
    const std::atomic<bool> cancelled = false;
    EXPECT_EQ(RTFTextReader::text("plain words", cancelled).error(), RTFTextReader::Failure::notRTF);
    // Unclosed groups, a control word and a hex escape cut off at the end.
    for (const char* broken : {"{\\rtf1 open {group", "{\\rtf1 cut \\", "{\\rtf1 cut \\'9", "{\\rtf1 \\u"}) {
        EXPECT_TRUE(RTFTextReader::text(broken, cancelled).hasValue()) << broken;
    }
    // Groups left open at the end still contribute their text, and the brace itself adds no space.
    EXPECT_EQ(*RTFTextReader::text("{\\rtf1 open {group", cancelled), QStringLiteral("open group"));
}

} // namespace
} // namespace velmo::app
