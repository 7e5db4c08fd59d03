/*
 * Checks the words the editor shows and the limits on its texts, through static functions that
 * need neither a window nor a model. Most tests are tables of inputs with the exact text expected,
 * so a changed wording has to be changed here too. The limits are tried with emoji and combining
 * accents, where characters and code units differ. The one test that changes the default locale
 * puts it back at its end.
 */
#include "Screens/Editor/AnswerCaptions.h"
#include "Screens/Editor/DraftImports.h"
#include "Screens/Editor/DraftLimits.h"
#include "Screens/Editor/EditorFooter.h"
#include "Screens/Editor/SessionKindTexts.h"
#include "support/QStringPrinter.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace velmo::app {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// button's type and outside the unnamed one below. A failed comparison then shows titles instead
// of raw bytes.
void PrintTo(const EditorFooter::Button& button, std::ostream* os) {
    *os << button.title.toStdString() << (button.isPrimary ? " (primary)" : "");
}

namespace {

using namespace Qt::StringLiterals;
using Action = EditorFooter::Action;
using core::SessionKind;

TEST(EditorFooterTest, EachStepAndDraftHasItsButtons) {
    struct Case {
        int step;
        bool isNew;
        std::vector<EditorFooter::Button> buttons;
    };
    // Lists are compared whole, so the order of the buttons counts as well. A stored draft can be
    // saved from either step, a new one only from the second, and each row has one primary button,
    // the last.
    const std::vector<Case> table = {
        {0, true, {{u"Cancel"_s, Action::cancel}, {u"Next"_s, Action::next, true}}},
        {0,
         false,
         {{u"Cancel"_s, Action::cancel}, {u"Save changes"_s, Action::save}, {u"Next"_s, Action::next, true}}},
        {1,
         true,
         {{u"Cancel"_s, Action::cancel},
          {u"Back"_s, Action::back},
          {u"Create sales call session"_s, Action::save, true}}},
        {1,
         false,
         {{u"Cancel"_s, Action::cancel}, {u"Back"_s, Action::back}, {u"Save changes"_s, Action::save, true}}},
    };
    for (const Case& row : table) {
        // The kind is the same for all rows and shows only in the title that creates a new
        // session.
        EXPECT_EQ(EditorFooter::buttons(row.step, row.isNew, SessionKind::sales), row.buttons)
            << "step " << row.step << (row.isNew ? ", new" : ", stored");
    }
}

TEST(EditorFooterTest, TheCreateButtonNamesTheWholeKindInLowerCase) {
    // Lower case goes through the whole name, so even "Q&A" ends up as "q&a" inside the title.
    const std::vector<std::pair<SessionKind, QString>> table = {
        {SessionKind::interview, u"Create job interview session"_s},
        {SessionKind::meeting, u"Create meeting session"_s},
        {SessionKind::sales, u"Create sales call session"_s},
        {SessionKind::presentation, u"Create presentation / q&a session"_s},
        {SessionKind::general, u"Create general conversation session"_s},
    };
    for (const auto& [kind, title] : table)
        EXPECT_EQ(EditorFooter::createTitle(kind), title);
}

TEST(SessionKindTextsTest, OnlyAnInterviewHasACompanyRoleAndJobDescription) {
    EXPECT_EQ(SessionKindTexts::companyLabel(SessionKind::interview), u"Company"_s);
    EXPECT_EQ(SessionKindTexts::roleLabel(SessionKind::interview), u"Role"_s);
    EXPECT_EQ(SessionKindTexts::briefingPlaceholder(SessionKind::interview), u"Paste the job description"_s);
    // The other four kinds share one set of texts, so a kind added later needs a place on one side
    // or the other.
    for (const SessionKind kind :
         {SessionKind::meeting, SessionKind::sales, SessionKind::presentation, SessionKind::general}) {
        EXPECT_EQ(SessionKindTexts::companyLabel(kind), u"Organisation"_s);
        EXPECT_EQ(SessionKindTexts::roleLabel(kind), u"Your role"_s);
        EXPECT_EQ(SessionKindTexts::briefingPlaceholder(kind), u"Paste the agenda or any notes"_s);
    }
}

// The word counts in the length captions are plain text here; nothing in this test ties them to
// what an answer really gets.
TEST(AnswerCaptionsTest, EachChoiceHasItsCaption) {
    EXPECT_EQ(AnswerCaptions::format(core::AnswerFormat::bullets),
              u"Short points to glance at while you talk."_s);
    EXPECT_EQ(AnswerCaptions::format(core::AnswerFormat::scriptAndBullets),
              u"A line to say first, then supporting points."_s);
    EXPECT_EQ(AnswerCaptions::format(core::AnswerFormat::script), u"Complete sentences you can read out."_s);
    EXPECT_EQ(AnswerCaptions::length(core::AnswerLength::brief), u"About 60 words"_s);
    EXPECT_EQ(AnswerCaptions::length(core::AnswerLength::balanced), u"About 120 words"_s);
    EXPECT_EQ(AnswerCaptions::length(core::AnswerLength::detailed), u"Up to about 250 words"_s);
    EXPECT_EQ(AnswerCaptions::tone(core::AnswerTone::formal), u"Polished and professional."_s);
    EXPECT_EQ(AnswerCaptions::tone(core::AnswerTone::casual), u"Relaxed and conversational."_s);
    EXPECT_EQ(AnswerCaptions::tone(core::AnswerTone::simple), u"Plain words, short sentences."_s);
}

TEST(DraftLimitsTest, CutsAndCountsUserPerceivedCharacters) {
    // A family emoji is seven code units and one character; "e" with a combining accent two and one.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    const QString accented = u"e\u0301"_s;
    // The cut falls between characters: both families stay whole and only the third character, the
    // "x", goes.
    EXPECT_EQ(DraftLimits::cut(family + family + u"x"_s, 2), family + family);
    // Keeps two letters with their accents, four code units; counting code units would have kept
    // only the first pair.
    EXPECT_EQ(DraftLimits::cut(accented.repeated(3), 2), accented.repeated(2));
    // A text exactly at the limit does not exceed it; the next line has one character more and
    // does.
    EXPECT_FALSE(DraftLimits::exceeds(family.repeated(3), 3));
    EXPECT_TRUE(DraftLimits::exceeds(family.repeated(4), 3));
    // A text at its limit comes back unchanged, and one character more costs just the last.
    EXPECT_EQ(DraftLimits::cut(u"abc"_s, 3), u"abc"_s);
    EXPECT_EQ(DraftLimits::cut(u"abcd"_s, 3), u"abc"_s);
}

TEST(DraftLimitsTest, NumbersAreGroupedAsTheLocaleGroupsThem) {
    // A default-constructed QLocale is a copy of the current default, which is what has to be
    // restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DraftLimits::grouped(20000), u"20,000"_s);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DraftLimits::grouped(20000), u"20.000"_s);
    // The default locale holds for the whole process and would otherwise reach later tests. The
    // checks above are EXPECTs, so this line is reached even when one fails.
    QLocale::setDefault(saved);
}

// Covers three rules: what name is offered, which names may be saved and which backgrounds are
// worth keeping.
TEST(DraftImportsTextTest, TheProposedNameIsTheRoleAsTypedAndNamesNeedMoreThanSpaces) {
    core::Session draft;
    // A draft without a role falls back to a fixed name, so the proposal is not empty.
    EXPECT_EQ(DraftImports::proposedName(draft), u"My background"_s);
    draft.role = u"  Staff engineer "_s;
    // The spaces stay in the proposal; a name is trimmed only when it is saved.
    EXPECT_EQ(DraftImports::proposedName(draft), u"  Staff engineer "_s);

    // Spaces and tabs alone count as no name, just like an empty string, since trimming would
    // leave nothing.
    EXPECT_FALSE(DraftImports::canSave(u" \t "_s));
    EXPECT_FALSE(DraftImports::canSave(QString()));
    EXPECT_TRUE(DraftImports::canSave(u" CV "_s));

    // Line breaks count as blank too, so a background of nothing but white space cannot be kept,
    // while any real text among them is enough.
    draft.background = u" \n\t \r\n"_s;
    EXPECT_FALSE(DraftImports::canKeep(draft));
    draft.background = u"\n Ten years \n"_s;
    EXPECT_TRUE(DraftImports::canKeep(draft));
}

} // namespace
} // namespace velmo::app
