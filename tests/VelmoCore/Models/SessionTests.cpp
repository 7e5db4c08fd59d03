/*
 * Checks how a Session names itself, measures its length and compares with another. The first two
 * tests walk a table of cases, building a fresh Session for each row through one helper that fills
 * in the fields the row doesn't name. The equality test instead changes one field at a time on a
 * copy of a base value. No state passes between tests.
 */
#include "Models/Session.h"
#include "support/QStringPrinter.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

// Designated initializers must follow the declaration order in Session. The start and end times
// are left out, so they are unset until a test assigns them.
Session session(QString title, QString role, QString company, SessionKind kind) {
    return Session{
        .id = u"id"_s,
        .title = std::move(title),
        .kind = kind,
        .company = std::move(company),
        .role = std::move(role),
        .background = QString(),
        .briefing = QString(),
        .extraInstructions = QString(),
        .languageIdentifier = u"en-US"_s,
        .answerLength = AnswerLength::balanced,
        .answerFormat = AnswerFormat::scriptAndBullets,
        .answerTone = AnswerTone::formal,
        .useSTAR = true,
        .saveTranscript = true,
        .status = SessionStatus::ready,
        .createdAt = 1000,
    };
}

TEST(Session, DisplayTitle) {
    struct Case {
        QString title;
        QString role;
        QString company;
        SessionKind kind;
        QString expected;
    };
    // Shows the order of fallbacks: trimmed title, then role and company, then a name made from
    // the kind. A title of " \n\t " trims to nothing, so " Engineer " and "\nAcme\n" give
    // "Engineer at Acme". The em space U+2003 counts as blank too, which leaves "Acme" alone.
    const Case cases[] = {
        {u"  Final round \n"_s, u"Engineer"_s, u"Acme"_s, SessionKind::interview, u"Final round"_s},
        {u" \n\t "_s, u" Engineer "_s, u"\nAcme\n"_s, SessionKind::interview, u"Engineer at Acme"_s},
        {QString(), u"Engineer"_s, u"  "_s, SessionKind::interview, u"Engineer"_s},
        {QString(), u"\u2003"_s, u" Acme"_s, SessionKind::sales, u"Acme"_s},
        {QString(), u" "_s, u"\r\n"_s, SessionKind::meeting, u"Untitled meeting"_s},
        {u"\n"_s, QString(), QString(), SessionKind::presentation, u"Untitled presentation / q&a"_s},
        {QString(), QString(), QString(), SessionKind::sales, u"Untitled sales call"_s},
        {QString(), QString(), QString(), SessionKind::interview, u"Untitled job interview"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session(c.title, c.role, c.company, c.kind).displayTitle(), c.expected);
    }
}

TEST(Session, Duration) {
    struct Case {
        std::optional<double> startedAt;
        std::optional<double> endedAt;
        double now;
        double expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 5000, 0}, // never started
        {std::nullopt, 4000, 5000, 0},         // an end without a start still measures nothing
        {1000, std::nullopt, 1090.25, 90.25},  // running: up to now
        {1000, std::nullopt, 900, 0},          // a clock behind the start
        {1000, 1600.5, 99999, 600.5},          // ended: now plays no part
        {1000, 999, 5000, 0},                  // an end before the start
    };
    for (const Case& c : cases) {
        Session s = session(QString(), QString(), QString(), SessionKind::general);
        s.startedAt = c.startedAt;
        s.endedAt = c.endedAt;
        // Exact comparison of doubles holds here because 90.25 and 600.5 have exact binary forms,
        // and so do the times they are subtracted from.
        EXPECT_EQ(s.duration(c.now), c.expected) << c.now;
    }
}

TEST(Session, EqualityComparesEveryFieldAndDatesExactly) {
    const Session base = session(u"T"_s, u"R"_s, u"C"_s, SessionKind::meeting);
    Session other = base;
    EXPECT_EQ(base, other);
    // The next double above 1000 is only about 1.1e-13 away, so an equality with any tolerance
    // would fail here.
    other.createdAt = std::nextafter(base.createdAt, 2000.0);
    EXPECT_NE(base, other);
    // Going back to the base first makes the next inequality rest on a single field.
    other = base;
    // A start at 0 is a set value and must differ from no start.
    other.startedAt = 0;
    EXPECT_NE(base, other);
    other = base;
    other.answerTone = AnswerTone::simple;
    EXPECT_NE(base, other);
}

} // namespace
