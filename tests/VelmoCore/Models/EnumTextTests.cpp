/*
 * Checks the conversion between enum values and their text. Typed tests run over the table of each
 * enum and prove that names are unique, read back to the same value and match only exactly. Plain
 * tests then fix the order of cases, the lookup by position, some spellings and the titles shown
 * to users.
 */
#include "Models/AIMessageKind.h"
#include "Models/AIMessageStatus.h"
#include "Models/AnswerFormat.h"
#include "Models/AnswerLength.h"
#include "Models/AnswerTone.h"
#include "Models/EnumCases.h"
#include "Models/PracticeDifficulty.h"
#include "Models/PracticeRound.h"
#include "Models/SessionKind.h"
#include "Models/SessionStatus.h"
#include "Models/Speaker.h"
#include "Settings/EngineChoice.h"
#include "Settings/OverlayAnchor.h"
#include "Settings/ThemeChoice.h"
#include "support/QStringPrinter.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

// Checked at compile time, so an enum that stops meeting the concept breaks the build, not a test
// run.
static_assert(ListedEnum<Speaker> && ListedEnum<SessionKind> && ListedEnum<AnswerLength> &&
              ListedEnum<AnswerFormat> && ListedEnum<AnswerTone> && ListedEnum<OverlayAnchor> &&
              ListedEnum<ThemeChoice> && ListedEnum<EngineChoice> && ListedEnum<PracticeRound> &&
              ListedEnum<PracticeDifficulty>);
// These three still appear in NamedEnums below, whose tests read EnumTable directly and do not
// need the concept.
static_assert(!ListedEnum<SessionStatus> && !ListedEnum<AIMessageKind> && !ListedEnum<AIMessageStatus>);

template <typename E> class EnumTextTest : public testing::Test {};

using NamedEnums = testing::Types<Speaker, SessionKind, AnswerLength, AnswerFormat, AnswerTone, SessionStatus,
                                  AIMessageKind, AIMessageStatus, OverlayAnchor, ThemeChoice, EngineChoice,
                                  PracticeRound, PracticeDifficulty>;
// Each typed test runs once per enum in the list; an enum left out of it is not covered.
TYPED_TEST_SUITE(EnumTextTest, NamedEnums);

TYPED_TEST(EnumTextTest, EveryCaseHasItsOwnNameAndIsReadBackFromIt) {
    QSet<QString> names;
    for (const auto& entry : EnumTable<TypeParam>::cases) {
        const QString text = name(entry.value);
        EXPECT_FALSE(text.isEmpty());
        // Two cases with one name could not both be read back.
        EXPECT_FALSE(names.contains(text)) << text.toStdString();
        names.insert(text);
        EXPECT_EQ(fromName<TypeParam>(text), entry.value) << text.toStdString();
    }
}

TYPED_TEST(EnumTextTest, OnlyTheExactNameIsRead) {
    for (const auto& entry : EnumTable<TypeParam>::cases) {
        const QString text = name(entry.value);
        // For "me" these are "ME", "Me", " me", "me " and "m". The test therefore also requires
        // that names start with a lower-case letter and that no name is another one short of its
        // last character.
        const QString variants[] = {text.toUpper(), text.left(1).toUpper() + text.mid(1), u' ' + text,
                                    text + u' ', text.left(text.size() - 1)};
        for (const QString& variant : variants) {
            EXPECT_EQ(fromName<TypeParam>(variant), std::nullopt) << variant.toStdString();
        }
    }
    EXPECT_EQ(fromName<TypeParam>(QString()), std::nullopt);
}

TEST(EnumText, AllCasesFollowTheDeclaredOrder) {
    // Being constexpr, this also proves that the list can be built at compile time.
    constexpr auto anchors = allCases<OverlayAnchor>();
    const std::array<OverlayAnchor, 6> expected{OverlayAnchor::topLeft,      OverlayAnchor::topCenter,
                                                OverlayAnchor::topRight,     OverlayAnchor::bottomLeft,
                                                OverlayAnchor::bottomCenter, OverlayAnchor::bottomRight};
    EXPECT_EQ(anchors, expected);
    EXPECT_EQ(allCases<SessionKind>().size(), 5u);
    EXPECT_EQ(allCases<SessionKind>().front(), SessionKind::interview);
    EXPECT_EQ(allCases<SessionKind>().back(), SessionKind::general);
}

TEST(EnumText, EachCaseIsFoundAtItsPositionAndNothingElseIs) {
    constexpr auto anchors = allCases<OverlayAnchor>();
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        // The two lookups must undo each other: the third anchor, topRight, has index 2, and index
        // 2 gives topRight.
        EXPECT_EQ(caseIndex(anchors[i]), int(i));
        EXPECT_EQ(caseAt<OverlayAnchor>(int(i)), anchors[i]);
    }
    // A value that is no declared case gives -1, not a position.
    EXPECT_EQ(caseIndex(static_cast<PracticeRound>(99)), -1);
}

TEST(EnumText, NamesKeepTheirSpelling) {
    // The typed tests would still pass if a name were changed in its table, since they read both
    // sides from there. These literals are what catches a changed spelling.
    EXPECT_EQ(name(OverlayAnchor::bottomCenter), u"bottomCenter"_s);
    EXPECT_EQ(name(AnswerFormat::scriptAndBullets), u"scriptAndBullets"_s);
    EXPECT_EQ(name(AIMessageKind::followUp), u"followUp"_s);
    EXPECT_EQ(name(EngineChoice::onDevice), u"onDevice"_s);
    EXPECT_EQ(name(PracticeRound::behavioural), u"behavioural"_s);
}

// Titles are what the screens offer to choose from, so two cases must never read alike.
template <ListedEnum E> void expectDistinctTitles() {
    QSet<QString> titles;
    for (const E value : allCases<E>()) {
        const QString text = title(value);
        EXPECT_FALSE(text.isEmpty()) << name(value).toStdString();
        EXPECT_FALSE(titles.contains(text)) << text.toStdString();
        titles.insert(text);
    }
}

TEST(EnumText, TitlesAreDistinct) {
    // Covers the listed enums asserted at the top apart from Speaker. A new enum with titles needs
    // its own line here.
    expectDistinctTitles<SessionKind>();
    expectDistinctTitles<AnswerLength>();
    expectDistinctTitles<AnswerFormat>();
    expectDistinctTitles<AnswerTone>();
    expectDistinctTitles<OverlayAnchor>();
    expectDistinctTitles<ThemeChoice>();
    expectDistinctTitles<EngineChoice>();
    expectDistinctTitles<PracticeRound>();
    expectDistinctTitles<PracticeDifficulty>();
}

} // namespace
