/*
 * Supplies fixed sample records: sessions, a transcript, AI answers, practice settings and account
 * state. The session builders share one helper for the common fields and then add what their own
 * kind needs. Record times are offsets from a time the caller passes in, so the transcript and the
 * stored answers fit the meeting session only when they get the same base and that session's id.
 * Ids are random on every call, so a caller has to keep a record that others refer to instead of
 * building it again.
 */
#include "Diagnostics/DemoData.h"

#include <QUuid>
#include <limits>

namespace velmo::app {

namespace {

// Gives the 36-character hyphenated form, a new value on each call.
QString newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Sets only the fields shared by all the demo sessions. The start and end times and the prompt
// texts keep their defaults, and the builders that need them set them on the returned value.
core::Session session(core::SessionKind kind, const QString& title, const QString& company,
                      const QString& role, core::SessionStatus status, double createdAt) {
    core::Session result;
    result.id = newID();
    result.title = title;
    result.kind = kind;
    result.company = company;
    result.role = role;
    result.languageIdentifier = QStringLiteral("en-US");
    result.status = status;
    result.createdAt = createdAt;
    return result;
}

} // namespace

// Used by both interviewSession() and savedBackground(), so the saved entry and the interview
// carry identical text.
const QString DemoData::background =
    QStringLiteral("Seven years building payment and ledger systems in Go and Java. Led a team of five "
                   "through the migration from a monolith to event-driven services. Cut the p99 latency of "
                   "the payments API from 900 ms to 180 ms.");
const QString DemoData::briefing =
    QStringLiteral("Corvane Systems hires a senior backend engineer to own the rate-limiting and quota "
                   "platform of its public APIs: Go, Redis, Kafka and Kubernetes.");
const QString DemoData::extraInstructions = QStringLiteral("Keep answers under 40 seconds when spoken.");
// Combines bold text, a list, inline code and a fenced block in one Markdown answer. The blank
// lines between the parts are needed to keep them separate blocks.
const QString DemoData::liveAnswer = QStringLiteral(
    "I'd first clarify the scale and whether limits are per user or per API key, then use a **token bucket** "
    "kept in Redis.\n\n"
    "- Each key has a bucket refilled at a fixed rate, which allows short bursts.\n"
    "- A Lua script makes check-and-decrement atomic across all app servers.\n"
    "- When the bucket is empty, reply `429` with a `Retry-After` header.\n\n"
    "```python\n"
    "def allow(key, rate, burst, now):\n"
    "    tokens, last = load(key)\n"
    "    tokens = min(burst, tokens + (now - last) * rate)\n"
    "    if tokens < 1:\n"
    "        return False\n"
    "    store(key, tokens - 1, now)\n"
    "    return True\n"
    "```\n\n"
    "In production on a payments API the same pattern handled about 40k requests a second at peak across "
    "three regions.");
const QString DemoData::chatDraft = QStringLiteral("Give me two follow-up questions to ask them");
const QString DemoData::codeError =
    QStringLiteral("That code is wrong or has expired. Check the latest email, or send a new code.");
const QString DemoData::practiceTopics = QStringLiteral("Kubernetes, Docker, Jenkins CI/CD, Terraform");
const QString DemoData::meetingApp = QStringLiteral("Zoom");

// The title stays empty, so company and role are what identify this session. It is created 900 s,
// or 15 minutes, before the base and has no start or end time, in keeping with its ready status.
core::Session DemoData::interviewSession(double base) {
    auto result = session(core::SessionKind::interview, QString(), hiringCompany,
                          QStringLiteral("Senior Backend Engineer"), core::SessionStatus::ready, base - 900);
    result.background = background;
    result.briefing = briefing;
    result.extraInstructions = extraInstructions;
    return result;
}

// Created 90000 s (25 hours) before the base and started 2000 s after that. It lasts 88000 - 85400
// = 2600 s, or 43 min 20 s. meetingTranscript() and meetingAnswers() repeat these offsets as plain
// numbers, so moving the meeting means changing them too.
core::Session DemoData::meetingSession(double base) {
    auto result = session(core::SessionKind::meeting, QStringLiteral("Quarterly planning sync"),
                          meetingCompany, QString(), core::SessionStatus::ended, base - 90000);
    result.startedAt = base - 88000;
    result.endedAt = base - 85400;
    return result;
}

// Created just over three days before the base (260000 s), started 1000 s later and ended after
// 259000 - 257300 = 1700 s, or 28 min 20 s.
core::Session DemoData::salesSession(double base) {
    auto result = session(core::SessionKind::sales, QStringLiteral("Discovery call"), salesCompany,
                          QStringLiteral("Account Executive"), core::SessionStatus::ended, base - 260000);
    result.startedAt = base - 259000;
    result.endedAt = base - 257300;
    return result;
}

// Takes the creation time as it is, without an offset. Given the same time as interviewSession(),
// this record is 900 s newer.
core::Session DemoData::secondInterviewSession(double now) {
    return session(core::SessionKind::interview, QString(), hiringCompany, QStringLiteral("Staff Engineer"),
                   core::SessionStatus::ready, now);
}

core::SavedBackground DemoData::savedBackground(double now) {
    return {newID(), QStringLiteral("Backend résumé"), background, now};
}

std::vector<core::TranscriptSegment> DemoData::meetingTranscript(const QString& sessionID, double base) {
    const std::pair<core::Speaker, QString> lines[] = {
        {core::Speaker::them, QStringLiteral("Let's start today with where the platform migration landed.")},
        {core::Speaker::me,
         QStringLiteral("The ledger service moved over last week, and error rates have stayed flat.")},
        {core::Speaker::them, QStringLiteral("Great. What is the main risk for next quarter?")},
        {core::Speaker::me, QStringLiteral("Capacity on the shared broker cluster. I would like to move the "
                                           "payments topics out before the holiday peak.")},
    };
    std::vector<core::TranscriptSegment> segments;
    // The bound has to match the number of entries in the array: a line added above is left out
    // until it is raised, and with fewer lines the loop would read past the end.
    for (int i = 0; i < 4; ++i) {
        // The first line starts exactly when meetingSession() does. Lines begin 20 s apart and
        // last 8 s, so the fourth runs from 60 s to 68 s into the meeting.
        const double start = base - 88000 + 20 * i;
        segments.push_back({newID(), sessionID, lines[i].first, lines[i].second, start, start + 8});
    }
    return segments;
}

std::vector<core::AIMessage> DemoData::meetingAnswers(const QString& sessionID, double base) {
    // The same text as PreviewEngine::name(), so stored and live answers show one engine name.
    const QString engine = QStringLiteral("On-device model");
    // The list is not in time order. The summary is stamped 400 s after the meeting's end at base
    // - 85400, while the answer is stamped 100 s into the meeting, after the transcript line that
    // asks its question (40 s to 48 s).
    return {
        {newID(), sessionID, core::AIMessageKind::summary, QStringLiteral("Session summary"),
         QStringLiteral("## Key points\n\n"
                        "- The ledger migration is done and stable.\n"
                        "- Broker capacity is the main risk next quarter.\n\n"
                        "## Follow-ups for me\n\n"
                        "- Propose a plan to split payments topics ahead of the holiday peak."),
         core::AIMessageStatus::complete, engine, std::nullopt, base - 85000},
        {newID(), sessionID, core::AIMessageKind::answer,
         QStringLiteral("What is the main risk for next quarter?"),
         QStringLiteral("The main risk is **capacity on the shared broker cluster**.\n\n"
                        "- Payments topics compete with analytics traffic.\n"
                        "- Splitting them out before the holiday peak ends that contention."),
         core::AIMessageStatus::complete, engine, std::nullopt, base - 87900},
    };
}

// The times count from zero and not from a base time as in meetingTranscript(). The three lines
// cover 0 to 4, 6 to 10 and 12 to 16, so they rise without overlapping.
std::vector<std::pair<core::SpeechUpdate, core::Speaker>> DemoData::liveSpeech() {
    return {
        {{QStringLiteral("Thanks for your time today. Shall we dig into some system design now?"), true, 0,
          4},
         core::Speaker::them},
        {{QStringLiteral("Sounds good, happy to."), true, 6, 10}, core::Speaker::me},
        {{QStringLiteral("How would you design a rate limiter for a public API that serves several regions?"),
          true, 12, 16},
         core::Speaker::them},
    };
}

// Values are matched by position, so 1, 0 and true have to stay in the order that PracticeSetup
// expects.
core::PracticeSetup DemoData::practiceSetup() {
    return {QStringLiteral("Redis, Kafka, Kubernetes"),
            core::PracticeRound::technical,
            core::PracticeDifficulty::medium,
            1,
            0,
            true,
            QStringLiteral("Go")};
}

// The top-level domain used here is reserved for names that are guaranteed not to exist, which is
// what keeps lookups from succeeding.
core::ServerEndpoints DemoData::endpoints() {
    return {u"https://demo-project.invalid", u""};
}

// One plain word fills three of the text fields. The number is the largest finite double, later
// than any real time in seconds.
core::AuthSession DemoData::signedInSession() {
    const QString word = QStringLiteral("preview");
    return {word, word, std::numeric_limits<double>::max(), word, personEmail};
}

} // namespace velmo::app
