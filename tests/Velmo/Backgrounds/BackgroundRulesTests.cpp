/*
 * Checks the rules for saved backgrounds as plain functions, without a window or a database: when
 * one may be saved, what an imported file becomes, and how the caption reads in a locale.
 */
#include "Screens/Backgrounds/BackgroundRules.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;

namespace {

TEST(BackgroundRulesTest, SavingNeedsANameAndATextBeyondWhiteSpace) {
    struct Case {
        QString name;
        QString text;
        bool canSave;
    };
    // White space includes tabs, line breaks and the no-break space U+00A0. It only matters when
    // nothing else is there: the last case has it around both values and can be saved.
    const Case cases[] = {
        {u""_s, u""_s, false},
        {u"CV"_s, u""_s, false},
        {u""_s, u"Ten years of work"_s, false},
        {u"   "_s, u"Ten years of work"_s, false},
        {u"\t\u00A0"_s, u"Ten years of work"_s, false},
        {u"CV"_s, u"\n\n\n"_s, false},
        {u"CV"_s, u" \t\n "_s, false},
        {u"CV"_s, u"Ten years of work"_s, true},
        {u"  CV  "_s, u"\n x \n"_s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackgroundRules::canSave(c.name, c.text), c.canSave)
            << c.name.toStdString() << " / " << c.text.toStdString();
}

TEST(BackgroundRulesTest, AnImportIsNamedAfterItsFileAndKeepsTheFirstTwentyThousandCharacters) {
    // Letters with a combining mark: one character each, two code units.
    const QString text = QString(u"e\u0301"_s).repeated(30000);
    const auto imported = BackgroundRules::imported(u"/home/me/CV 2026.pdf"_s, text, 42);
    EXPECT_TRUE(imported.id.isEmpty());
    EXPECT_EQ(imported.name, u"CV 2026"_s);
    // The limit counts characters, not code units: 20,000 of these letters take 40,000 units.
    // Cutting at 20,000 units would keep just 10,000 letters.
    EXPECT_EQ(imported.text, QString(u"e\u0301"_s).repeated(20000));
    EXPECT_EQ(imported.updatedAt, 42);
    // Only the last suffix is dropped, and a name without one stays whole.
    EXPECT_EQ(BackgroundRules::imported(u"/tmp/notes.v2.md"_s, u"x"_s, 0).name, u"notes.v2"_s);
    EXPECT_EQ(BackgroundRules::imported(u"/tmp/README"_s, u"x"_s, 0).name, u"README"_s);
}

TEST(BackgroundRulesTest, TheCaptionCountsCharactersInTheLocaleAndDatesWithoutTime) {
    // The time is 16:30 UTC on December 26. The zone is passed in because one at +7:30 or further
    // east would already show the 27th.
    const core::SavedBackground background{u"b"_s, u"CV"_s, QString(u'x').repeated(1234), 1'798'302'600};
    EXPECT_EQ(BackgroundRules::caption(background, QLocale(QLocale::English, QLocale::UnitedStates),
                                       QTimeZone::utc()),
              u"1,234 characters · updated Dec 26, 2026"_s);
    EXPECT_EQ(
        BackgroundRules::caption(background, QLocale(QLocale::German, QLocale::Germany), QTimeZone::utc()),
        u"1.234 characters · updated 26. Dez. 2026"_s);
}

} // namespace
