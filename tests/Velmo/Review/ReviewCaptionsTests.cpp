/*
 * Compares the words a review page shows about a session with exact expected strings: badge, meta
 * line, empty transcript, tab labels and detail rows. The functions under test are called directly
 * with session values built in memory, so no window or database is involved. One helper fills in a
 * session and another fixes the locale to US English and the time zone to UTC, which keeps the
 * expected dates the same on every machine. The current time is passed in as a number too, so
 * running durations can be stated exactly.
 */
#include "Components/Theme.h"
#include "Screens/Review/DetailRows.h"
#include "Screens/Review/ReviewCaptions.h"
#include "Screens/Review/ReviewTab.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;

namespace {

// 26 Dec 2026, 16:30 UTC.
constexpr double started = 1'798'302'600;

// A German interview with the given status and times. Tests that need other fields change them on
// the returned copy.
core::Session session(core::SessionStatus status, std::optional<double> start = std::nullopt,
                      std::optional<double> end = std::nullopt) {
    core::Session made;
    made.id = u"s"_s;
    made.kind = core::SessionKind::interview;
    made.languageIdentifier = u"de-DE"_s;
    made.status = status;
    // One hour before the start, so a meta line shows which of the two times it used: 3:30 PM is
    // the creation, 4:30 PM the start.
    made.createdAt = started - 3600;
    made.startedAt = start;
    made.endedAt = end;
    return made;
}

// By default ten seconds have passed since the start; a test passes its own `now` where the
// duration depends on it.
QString metaLine(const core::Session& shown, bool isLive, double now = started + 10) {
    return ReviewCaptions::metaLine(shown, isLive, now, QLocale(QLocale::English, QLocale::UnitedStates),
                                    QTimeZone::utc());
}

// The status alone does not decide the badge: a record with status live reads "Live" when it is
// the running session and "Ready" when it is not.
TEST(ReviewCaptionsTest, TheBadgeSaysLiveOnlyForTheRunningSessionAndReadyForAStaleLiveRecord) {
    struct Case {
        core::SessionStatus status;
        bool isLive;
        ReviewCaptions::Badge badge;
    };
    const Case cases[] = {
        {core::SessionStatus::live, true, {u"Live"_s, Color(Theme::danger())}},
        {core::SessionStatus::ended, false, {u"Ended"_s, Theme::secondary()}},
        {core::SessionStatus::ready, false, {u"Ready"_s, Theme::accent()}},
        // Left live by a run that is gone: it can be started again.
        {core::SessionStatus::live, false, {u"Ready"_s, Theme::accent()}},
    };
    // The expected badge text is printed on failure, since the loop gives no other hint of the
    // case.
    for (const auto& c : cases)
        EXPECT_EQ(ReviewCaptions::badge(session(c.status), c.isLive), c.badge) << c.badge.text.toStdString();
}

TEST(ReviewCaptionsTest, TheMetaLineHasADurationOnlyOnceStartedAndNeverWhileLive) {
    // Not started yet, so the date is the creation time and the duration part is missing
    // altogether.
    EXPECT_EQ(metaLine(session(core::SessionStatus::ready), false),
              u"Job interview · Dec 26, 2026, 3:30 PM · German (Germany)"_s);
    // While live the words "in progress" stand where the duration would be, and the date is the
    // start time.
    EXPECT_EQ(metaLine(session(core::SessionStatus::live, started), true),
              u"Job interview · Dec 26, 2026, 4:30 PM · in progress · German (Germany)"_s);
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds; below the hour, minutes are
    // padded to two digits.
    EXPECT_EQ(metaLine(session(core::SessionStatus::ended, started, started + 3725), false),
              u"Job interview · Dec 26, 2026, 4:30 PM · 1:02:05 · German (Germany)"_s);
    // Under an hour the hour part is dropped and the minutes are not padded: 65 seconds give 1:05,
    // not 0:01:05.
    EXPECT_EQ(metaLine(session(core::SessionStatus::ended, started, started + 65), false),
              u"Job interview · Dec 26, 2026, 4:30 PM · 1:05 · German (Germany)"_s);
    // Without an end time the duration runs to now.
    EXPECT_EQ(metaLine(session(core::SessionStatus::live, started), false, started + 42),
              u"Job interview · Dec 26, 2026, 4:30 PM · 0:42 · German (Germany)"_s);

    // A language identifier that has no display name is shown as it is stored.
    auto unknown = session(core::SessionStatus::ready);
    unknown.languageIdentifier = u"zz-Qq"_s;
    EXPECT_TRUE(metaLine(unknown, false).endsWith(u" · zz-Qq"_s)) << metaLine(unknown, false).toStdString();
    // An empty identifier removes the language part together with its separator, so the line does
    // not end in a dangling dot.
    auto none = session(core::SessionStatus::live, started);
    none.languageIdentifier.clear();
    EXPECT_EQ(metaLine(none, true), u"Job interview · Dec 26, 2026, 4:30 PM · in progress"_s);
}

// The first argument says whether the session is live, the second whether its transcript is saved.
// Live is decided first: even with saving off, a running session reads "Listening…".
TEST(ReviewCaptionsTest, TheEmptyTranscriptSaysWhyItIsEmpty) {
    EXPECT_EQ(ReviewCaptions::emptyTranscript(true, false),
              (ReviewCaptions::EmptyState{u"Listening…"_s, u"Speech appears here as it is recognised."_s}));
    EXPECT_EQ(ReviewCaptions::emptyTranscript(false, false),
              (ReviewCaptions::EmptyState{u"No transcript"_s,
                                          u"Saving the transcript was turned off for this session."_s}));
    EXPECT_EQ(ReviewCaptions::emptyTranscript(false, true),
              (ReviewCaptions::EmptyState{u"No transcript"_s, u"No speech was captured in this session."_s}));
}

// Each label must lead back to its own tab, so two tabs cannot share a label.
TEST(ReviewTabTest, LabelsNameTheTabsInOrder) {
    QStringList labels;
    for (const auto tab : allReviewTabs) {
        labels.append(label(tab));
        EXPECT_EQ(reviewTabFromLabel(label(tab)), tab);
    }
    // The order of `allReviewTabs` is part of the check.
    EXPECT_EQ(labels, (QStringList{u"AI notes"_s, u"Transcript"_s, u"Answers"_s, u"Details"_s}));
    // The lookup is exact: another case or a part of a label, such as "notes" for "AI notes",
    // finds no tab.
    EXPECT_EQ(reviewTabFromLabel(u"transcript"_s), std::nullopt);
    EXPECT_EQ(reviewTabFromLabel(u"notes"_s), std::nullopt);
}

// Blank and empty are told apart: a background of three spaces still gets its long field, while
// the sales session's unset role gets no row.
TEST(DetailRowsTest, RowsLeaveOutAnEmptyCompanyOrRoleAndLongFieldsKeepBlankTexts) {
    auto sales = session(core::SessionStatus::ended);
    sales.kind = core::SessionKind::sales;
    sales.company = u"Acme"_s;
    sales.background = u"   "_s;
    sales.extraInstructions = u"Be brief."_s;
    sales.saveTranscript = false;
    sales.answerFormat = core::AnswerFormat::scriptAndBullets;
    sales.answerLength = core::AnswerLength::balanced;
    sales.answerTone = core::AnswerTone::simple;
    EXPECT_EQ(DetailRows::rows(sales), (QList<DetailRows::Row>{
                                           {u"Type"_s, u"Sales call"_s},
                                           {u"Company"_s, u"Acme"_s},
                                           {u"Language"_s, u"German (Germany)"_s},
                                           {u"Answers"_s, u"Script + bullets · Balanced · Simple"_s},
                                           {u"Transcript"_s, u"Not saved"_s},
                                       }));
    EXPECT_EQ(DetailRows::longFields(sales), (QList<DetailRows::Row>{
                                                 {u"Your product and pitch"_s, u"   "_s},
                                                 {u"AI instructions"_s, u"Be brief."_s},
                                             }));

    // The interview has a role but no company, the reverse of the sales case.
    auto interview = session(core::SessionStatus::ready);
    interview.role = u"Engineer"_s;
    interview.briefing = u"Build things."_s;
    interview.saveTranscript = true;
    interview.answerFormat = core::AnswerFormat::script;
    interview.answerLength = core::AnswerLength::detailed;
    interview.answerTone = core::AnswerTone::casual;
    interview.useSTAR = true;
    const auto rows = DetailRows::rows(interview);
    // Stops the test before the fixed indexes below would reach past the end. The five rows are
    // type, role, language, answers and transcript.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1], (DetailRows::Row{u"Role"_s, u"Engineer"_s}));
    // STAR is added as a fourth part after format, length and tone when it is switched on.
    EXPECT_EQ(rows[3], (DetailRows::Row{u"Answers"_s, u"Full script · Detailed · Casual · STAR"_s}));
    EXPECT_EQ(rows[4], (DetailRows::Row{u"Transcript"_s, u"Saved"_s}));
    EXPECT_EQ(DetailRows::longFields(interview),
              (QList<DetailRows::Row>{{u"Job description"_s, u"Build things."_s}}));
}

} // namespace
