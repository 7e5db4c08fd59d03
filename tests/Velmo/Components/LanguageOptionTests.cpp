/*
 * These tests check how LanguageOption::make turns supported and installed identifiers into an
 * ordered list. The parameterized test compares identifiers and installed flags in order, and a
 * separate test covers display names, equality and hashing. Supported languages alone decide what
 * is listed; the installed ones only set flags and move entries to the front.
 */
#include "Components/LanguageOption.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

// The name is also the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
struct ListCase {
    const char* name;
    QStringList supported;
    QStringList installed;
    QList<std::pair<QString, bool>> expected; // ids with their installed flags, in order
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class LanguageOptionTest : public testing::TestWithParam<ListCase> {};

// Compares whole lists, so a wrong order fails just as a missing entry does.
TEST_P(LanguageOptionTest, ListsInstalledLanguagesFirstEachGroupByName) {
    const ListCase& c = GetParam();
    const QList<LanguageOption> options = LanguageOption::make(c.supported, c.installed);
    QList<std::pair<QString, bool>> actual;
    for (const LanguageOption& option : options) {
        actual.append({option.id, option.isInstalled});
    }
    EXPECT_EQ(actual, c.expected);
}

// Sorting goes by English name, which is why en-GB (English) precedes de-DE (German) although its
// identifier sorts later. The two case-only rows feed the same pair in both orders and expect each
// order back, so ties must keep their input order.
INSTANTIATE_TEST_SUITE_P(
    Lists, LanguageOptionTest,
    testing::Values(
        ListCase{"installedFirst",
                 {"fr-FR", "de-DE", "en-US"},
                 {"fr-FR"},
                 {{"fr-FR", true}, {"en-US", false}, {"de-DE", false}}},
        ListCase{"byNameNotById",
                 {"de-DE", "es-ES", "en-GB"},
                 {},
                 {{"en-GB", false}, {"de-DE", false}, {"es-ES", false}}},
        ListCase{"unnamedSortsByItsIdentifier", {"qq-QQ", "de-DE"}, {}, {{"de-DE", false}, {"qq-QQ", false}}},
        ListCase{"installedButUnsupportedAddsNothing", {"en-US"}, {"it-IT"}, {{"en-US", false}}},
        ListCase{"empty", {}, {"en-US"}, {}},
        ListCase{
            "caseOnlyDifferenceKeepsItsOrder", {"xq-AB", "XQ-ab"}, {}, {{"xq-AB", false}, {"XQ-ab", false}}},
        ListCase{"caseOnlyDifferenceKeepsItsOrderReversed",
                 {"XQ-ab", "xq-AB"},
                 {},
                 {{"XQ-ab", false}, {"xq-AB", false}}},
        ListCase{
            "underscoresBecomeHyphens", {"en_US", "de_DE"}, {"de_DE"}, {{"de-DE", true}, {"en-US", false}}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(LanguageOptionNamesTest, AreEnglishDisplayNamesOrTheIdentifier) {
    const QList<LanguageOption> options =
        LanguageOption::make({"en-US", "fr-FR", "qq-QQ"}, {QStringLiteral("en-US")});
    // Stops the test here on a wrong size, since the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0], (LanguageOption{"en-US", "English (United States)", true}));
    EXPECT_EQ(options[1], (LanguageOption{"fr-FR", "French (France)", false}));
    EXPECT_EQ(options[2], (LanguageOption{"qq-QQ", "qq-QQ", false}));
    // The two values differ only in the installed flag, so the hash has to take that flag in.
    EXPECT_NE(qHash(options[0]), qHash(LanguageOption{"en-US", "English (United States)", false}));
}

} // namespace
