/*
 * Builds the sessions that the exporter tests render: a finished meeting with segments and
 * messages, and a session that was never started. Times are seconds since the Unix epoch, and
 * those of the meeting are offsets from sessionStart, so its events keep their distances if the
 * start moves. The results are compared with stored golden files, so a change to a text, time or
 * status here also changes what those files have to contain.
 */
#pragma once

#include "Models/AIMessage.h"
#include "Models/Session.h"
#include "Models/TranscriptSegment.h"

#include <QList>
#include <QTimeZone>

namespace velmo::test {

// 2026-03-02 14:05:09 UTC.
inline constexpr double sessionStart = 1772460309.0;

// Dates are shown two hours east of UTC.
inline QTimeZone exportTimeZone() {
    // The constructor takes the offset in seconds, so no time zone database or daylight saving
    // rule affects the dates.
    return QTimeZone(2 * 3600);
}

// A finished meeting with both speakers, a failed answer, an empty one, a summary.
struct SmallSession {
    core::Session session;
    QList<core::TranscriptSegment> segments;
    QList<core::AIMessage> messages;
};

inline SmallSession smallSession() {
    using namespace core;
    SmallSession fixture;
    // Designated initializers have to follow the order in which Session declares its members. The
    // meeting lasts 3725.4 seconds, which is 1:02:05 once rounded, and was created a little over
    // ten minutes before it started.
    fixture.session = Session{
        .id = QStringLiteral("S-1"),
        .title = QStringLiteral("Q3 review: plan/budget"),
        .kind = SessionKind::meeting,
        .company = QStringLiteral("Acme & Co"),
        .role = QStringLiteral("Team lead"),
        .background = QStringLiteral("Ten years in \"ops\"."),
        .briefing = QStringLiteral("Agenda:\n1. Budget\n2. Hiring"),
        .extraInstructions = QString(),
        .languageIdentifier = QStringLiteral("en-US"),
        .answerLength = AnswerLength::brief,
        .answerFormat = AnswerFormat::bullets,
        .answerTone = AnswerTone::formal,
        .useSTAR = false,
        .saveTranscript = true,
        .status = SessionStatus::ended,
        .createdAt = sessionStart - 600.25,
        .startedAt = sessionStart,
        .endedAt = sessionStart + 3725.4,
    };
    // The start and end are seconds into the meeting, and "S-1" has to stay equal to the session's
    // id above. The text goes through fromUtf8 because one of the lines holds an accented letter.
    const auto segment = [](const char* id, Speaker speaker, const char* text, double start, double end) {
        return TranscriptSegment{QString::fromUtf8(id),   QStringLiteral("S-1"), speaker,
                                 QString::fromUtf8(text), sessionStart + start,  sessionStart + end};
    };
    fixture.segments = {
        segment("G-1", Speaker::them, "Thanks for joining.", 4.5, 6.0),
        segment("G-2", Speaker::them, "What is the plan for Q3?", 7.0, 9.0),
        segment("G-3", Speaker::me, "We ship the café app in May.", 15.75, 18.0),
        segment("G-4", Speaker::them, "And the budget?", 30.0, 31.0),
    };
    const auto message = [](const char* id, AIMessageKind kind, const char* question, const char* content,
                            AIMessageStatus status, std::optional<QString> errorText, double created) {
        return AIMessage{QString::fromUtf8(id),         QStringLiteral("S-1"),      kind,
                         QString::fromUtf8(question),   QString::fromUtf8(content), status,
                         QStringLiteral("Local model"), std::move(errorText),       sessionStart + created};
    };
    // Each message covers a different path: a complete answer with Markdown in it and a line break
    // in its question, a failed one with an error text and no content, a complete one with no
    // content, and a summary created at 3800 seconds, after the meeting ended at 3725.4.
    fixture.messages = {
        message("M-1", AIMessageKind::answer, "What is the plan\nfor Q3?",
                "**Plan:** ship in May.\n\n- Beta in *April*\n- Launch [site](https://acme.test/launch)",
                AIMessageStatus::complete, std::nullopt, 10.2),
        message("M-2", AIMessageKind::followUp, "What is the plan for Q3?", "", AIMessageStatus::failed,
                QStringLiteral("The model server did not answer."), 12.0),
        message("M-3", AIMessageKind::chat, "Budget?", "", AIMessageStatus::complete, std::nullopt, 32.0),
        message("M-4", AIMessageKind::summary, "Meeting notes", "## Decisions\n1. Ship in May",
                AIMessageStatus::complete, std::nullopt, 3800.0),
    };
    return fixture;
}

// Never started, no title, role or company, nothing said.
inline core::Session untitledSession() {
    using namespace core;
    // The title holds only white space, which is not the same as empty. startedAt and endedAt are
    // left out, so dates have to fall back on createdAt, 2026-02-27 09:00 UTC.
    return Session{
        .id = QStringLiteral("S-2"),
        .title = QStringLiteral("  \n"),
        .kind = SessionKind::sales,
        .company = QString(),
        .role = QString(),
        .background = QString(),
        .briefing = QString(),
        .extraInstructions = QString(),
        .languageIdentifier = QStringLiteral("de-DE"),
        .answerLength = AnswerLength::detailed,
        .answerFormat = AnswerFormat::script,
        .answerTone = AnswerTone::casual,
        .useSTAR = true,
        .saveTranscript = false,
        .status = SessionStatus::ready,
        .createdAt = 1772182800.0,
    };
}

} // namespace velmo::test
