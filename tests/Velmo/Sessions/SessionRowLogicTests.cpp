/*
 * Table-driven tests for the logic behind the rows of the sessions list, with no widgets involved.
 * A search object is made from a vector of sessions and answers with positions into that vector,
 * which the tests turn back into ids before comparing. Subtitle, badge, button and menu flags are
 * computed from one session record and from values handed in, such as the current time, so the
 * results are repeatable. The date formatter is tested by itself too, because the subtitle test
 * builds its expected texts with it.
 */
#include "Components/LocaleDates.h"
#include "Components/Theme.h"
#include "Screens/Sessions/SessionRowState.h"
#include "Screens/Sessions/SessionSearch.h"
#include "support/QStringPrinter.h"

#include <Models/SessionStatus.h>
#include <QDateTime>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using app::LocaleDates;
using app::SessionRowState;
using app::SessionSearch;

using Kind = core::SessionKind;
using Status = core::SessionStatus;

// The three long texts are filled in for each session made here, so a search that read them would
// find all the sessions where the table expects none. The creation time is a fixed number of
// seconds since the epoch.
core::Session session(const QString& id, Kind kind, const QString& title, const QString& company,
                      const QString& role) {
    core::Session session;
    session.id = id;
    session.kind = kind;
    session.title = title;
    session.company = company;
    session.role = role;
    session.background = QStringLiteral("Worked at Globex for years");
    session.briefing = QStringLiteral("Initech briefing");
    session.extraInstructions = QStringLiteral("Mention Umbrella");
    session.createdAt = 1'750'000'000;
    return session;
}

// The positions must come from a search made from this same vector, as they index it without a
// range check. Their order is kept, so a wrong order fails a test just as a wrong set does.
QStringList idsOf(const std::vector<core::Session>& sessions, const std::vector<int>& positions) {
    QStringList ids;
    for (int position : positions) {
        ids.append(sessions[static_cast<size_t>(position)].id);
    }
    return ids;
}

TEST(SessionSearch, KeepsTheKindAndFindsTheQueryInTitleCompanyOrRoleOnly) {
    const std::vector<core::Session> sessions = {
        session("a", Kind::interview, "Platform interview", "acme", "Engineer"),
        session("b", Kind::meeting, "Weekly sync", "", ""),
        session("c", Kind::sales, "", "", ""),
        session("d", Kind::interview, "", "Hooli", "Designer"),
        session("e", Kind::meeting, "Budget", "Acme Corp", "Finance"),
    };
    const SessionSearch search(sessions);
    struct Case {
        std::optional<Kind> filter;
        QString search;
        QStringList expected;
    };
    // A blank query leaves only the kind filter; otherwise both conditions must hold. The
    // upper-case company query finds a and e, and the same word with the meeting filter only e.
    // The query that joins role and company with "at" finds d through its display title, as
    // neither field holds the whole phrase.
    const std::vector<Case> table = {
        {std::nullopt, "", {"a", "b", "c", "d", "e"}},
        {Kind::meeting, "", {"b", "e"}},
        {std::nullopt, "   \t ", {"a", "b", "c", "d", "e"}},
        {Kind::interview, "  ", {"a", "d"}},
        {std::nullopt, "ACME", {"a", "e"}},
        {Kind::meeting, "acme", {"e"}},
        {std::nullopt, "designer", {"d"}},
        // The display title of a session without title, role and company names its kind.
        {std::nullopt, "untitled", {"c"}},
        {std::nullopt, "Sales Call", {"c"}},
        {std::nullopt, "designer at hooli", {"d"}},
        // Long texts are never searched.
        {std::nullopt, "globex", {}},
        {std::nullopt, "initech", {}},
        {std::nullopt, "umbrella", {}},
        // Only spaces and tabs are trimmed: a line break is part of the query.
        {std::nullopt, "\tsync ", {"b"}},
        {std::nullopt, "sync\n", {}},
        {Kind::presentation, "", {}},
    };
    for (const Case& c : table) {
        EXPECT_EQ(idsOf(sessions, search.visible(c.filter, c.search)), c.expected)
            << "search " << c.search.toStdString();
    }
}

// Renaming the session afterwards doesn't reach the search: it still finds "old", while one made
// from the changed vector finds nothing. Code that changes a session therefore has to renew the
// search as well.
TEST(SessionSearch, UsesTheTextsOfTheListItWasMadeFrom) {
    std::vector<core::Session> sessions = {session("a", Kind::general, "Old name", "", "")};
    const SessionSearch search(sessions);
    sessions[0].title = QStringLiteral("New name");
    EXPECT_EQ(search.visible(std::nullopt, "old").size(), 1u);
    EXPECT_EQ(SessionSearch(sessions).visible(std::nullopt, "old").size(), 0u);
}

TEST(SessionRowState, SubtitleNamesKindCompanyUnlessInTheTitleDateAndDurationOfEndedSessions) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const double created = 1'750'000'000;
    const double now = created + 10'000;
    // The expected dates come from the formatter because they depend on the machine's time zone.
    // The start is a full 60 seconds after the creation, as the text shows only minutes: with a
    // smaller gap both texts could be equal and hide a mix-up of the two dates.
    const QString createdText = LocaleDates::abbreviatedDateTime(created, english);
    const QString startedText = LocaleDates::abbreviatedDateTime(created + 60, english);
    struct Case {
        QString title;
        QString company;
        Status status;
        std::optional<double> startedAt;
        std::optional<double> endedAt;
        QString expected;
    };
    const QString dot = QStringLiteral(" \u00B7 ");
    // The hour is left out when it is zero: 125 seconds give 2:05, while 3725 = 3600 + 2 * 60 + 5
    // gives 1:02:05. For the session without an end, now minus start is 10000 - 60 = 9940 seconds,
    // hence 2:45:40.
    const std::vector<Case> table = {
        {"Call with Acme", "Acme", Status::ready, std::nullopt, std::nullopt, "Meeting" + dot + createdText},
        // The test is case-sensitive.
        {"Call with ACME", "Acme", Status::ready, std::nullopt, std::nullopt,
         "Meeting" + dot + "Acme" + dot + createdText},
        {"Standup", "", Status::ready, std::nullopt, std::nullopt, "Meeting" + dot + createdText},
        {"Standup", "Acme", Status::ended, created + 60, created + 60 + 125,
         "Meeting" + dot + "Acme" + dot + startedText + dot + "2:05"},
        {"Standup", "", Status::ended, created + 60, created + 60 + 3725,
         "Meeting" + dot + startedText + dot + "1:02:05"},
        // Without an end time the duration runs to now.
        {"Standup", "", Status::ended, created + 60, std::nullopt,
         "Meeting" + dot + startedText + dot + "2:45:40"},
        // An ended session that never started, and any session not ended, show no duration.
        {"Standup", "", Status::ended, std::nullopt, created + 500, "Meeting" + dot + createdText},
        {"Standup", "", Status::live, created + 60, std::nullopt, "Meeting" + dot + startedText},
        // A company in the display title built from role and company is left out too.
        {"", "Acme", Status::ready, std::nullopt, std::nullopt, "Meeting" + dot + createdText},
    };
    for (const Case& c : table) {
        // Only the case with an empty title gets a role, so that its display title is built from
        // role and company.
        core::Session record =
            session("s", Kind::meeting, c.title, c.company, c.title.isEmpty() ? "Buyer" : "");
        record.createdAt = created;
        record.status = c.status;
        record.startedAt = c.startedAt;
        record.endedAt = c.endedAt;
        EXPECT_EQ(SessionRowState::subtitleOf(record, now, english), c.expected) << c.title.toStdString();
    }
}

TEST(LocaleDates, TheSessionDatesAreAbbreviatedWithAShortTime) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime local(QDate(2024, 1, 5), QTime(15, 41, 30));
    // The moment is set in local time and converted to seconds, so the same clock time comes back
    // in whatever zone the test runs. The 30 seconds must not show in the text.
    const QString text = LocaleDates::abbreviatedDateTime(double(local.toSecsSinceEpoch()), english);
    EXPECT_EQ(text, QStringLiteral("Jan 5, 2024, ") + english.toString(QTime(15, 41), QLocale::ShortFormat));
}

TEST(LocaleDates, TimesShowHoursAndMinutesWithoutSecondsInEveryLocale) {
    // The digits 37 occur only in the seconds, not in the date, hour or minute, so finding them
    // means that seconds are shown. This avoids spelling out each locale's own format.
    const QDateTime local(QDate(2024, 1, 5), QTime(15, 41, 37));
    const double seconds = double(local.toSecsSinceEpoch());
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Finnish), QLocale(QLocale::Japanese),
          QLocale::c()}) {
        const QString time = LocaleDates::shortTime(seconds, locale);
        EXPECT_TRUE(time.contains(u"41")) << time.toStdString();
        EXPECT_FALSE(time.contains(u"37")) << locale.name().toStdString() << ": " << time.toStdString();
        EXPECT_FALSE(LocaleDates::abbreviatedDateTime(seconds, locale).contains(u"37"));
    }
}

TEST(SessionRowState, BadgePrimaryButtonAndMenuFollowLivenessThenStatus) {
    using Primary = SessionRowState::Primary;
    struct Case {
        Status status;
        bool isLive;
        QString badge;
        QColor colour;
        Primary primary;
        QString open;
        bool canExport;
        bool canDelete;
    };
    const QColor accent = app::Theme::accent().resolved(app::ColorScheme::light);
    const QColor secondary = app::Theme::secondary().resolved(app::ColorScheme::light);
    // Two rows share the status live and differ only in isLive: with it the button is Show and
    // nothing can be deleted, without it the session counts as interrupted and can be. Export
    // needs an ended session.
    const std::vector<Case> table = {
        {Status::live, true, "Live", app::Theme::danger(), Primary::show, "Review", false, false},
        {Status::ready, false, "Ready", accent, Primary::start, "Open", false, true},
        {Status::live, false, "Interrupted", app::Theme::warning(), Primary::review, "Review", false, true},
        {Status::ended, false, "Ended", secondary, Primary::review, "Review", true, true},
    };
    for (const Case& c : table) {
        core::Session record = session("s", Kind::interview, "Title", "", "");
        record.status = c.status;
        const auto state = SessionRowState::of(record, c.isLive, record.createdAt);
        EXPECT_EQ(state.badge, c.badge);
        EXPECT_EQ(state.badgeColor.resolved(app::ColorScheme::light), c.colour) << c.badge.toStdString();
        EXPECT_EQ(state.primary, c.primary) << c.badge.toStdString();
        EXPECT_EQ(state.openTitle, c.open) << c.badge.toStdString();
        EXPECT_EQ(state.canExport, c.canExport) << c.badge.toStdString();
        EXPECT_EQ(state.canDelete, c.canDelete) << c.badge.toStdString();
    }
    EXPECT_EQ(SessionRowState::primaryTitle(Primary::show), "Show");
    EXPECT_EQ(SessionRowState::primaryTitle(Primary::review), "Review");
    EXPECT_EQ(SessionRowState::primaryTitle(Primary::start), "Start");
}

} // namespace
} // namespace velmo::test
