/*
 * Builds in memory the records that a stored database is expected to hold, so that a test can read
 * the database and compare. The transcript segments and the messages belong to the first session
 * and reach it through its id, which is repeated as a literal. The values mix non-ASCII text,
 * fractional times and fields left at their defaults, so that a loss on the way through storage
 * shows up as a difference. A value or an order changed here has to match the stored data, which
 * does not change along with it.
 */
#pragma once

#include "Models/AIMessage.h"
#include "Models/SavedBackground.h"
#include "Models/Session.h"
#include "Models/TranscriptSegment.h"

#include <vector>

namespace velmo::test {

// What tests/data/storage/version-1.sqlite holds: written by the schema-version-1 code, saved
// in this order and closed.
struct VersionOneRecords {
    static std::vector<core::Session> sessions() {
        QString resume;
        // The sentence is 54 UTF-16 units long, so the loop stops after 112 rounds with 6048
        // units: the length is the first multiple of 54 that reaches 6000, not 6000 itself.
        while (resume.size() < 6000)
            resume += QStringLiteral("Führte das Zahlungsteam bei Müller & Söhne, Zürich. ✓ ");
        core::Session ended{};
        ended.id = QStringLiteral("0B6E3C1A-ENDED");
        ended.title = QStringLiteral("Platform interview");
        ended.kind = core::SessionKind::interview;
        ended.company = QStringLiteral("Acme");
        ended.role = QStringLiteral("Engineer");
        ended.background = resume;
        // 74 whole sentences make 3996 units, so the cut at 4000 falls inside the word that opens
        // the next one.
        ended.briefing = resume.left(4000);
        ended.extraInstructions = QStringLiteral("Keep answers short.");
        ended.languageIdentifier = QStringLiteral("de-DE");
        ended.answerLength = core::AnswerLength::detailed;
        ended.answerFormat = core::AnswerFormat::bullets;
        ended.answerTone = core::AnswerTone::formal;
        ended.useSTAR = true;
        ended.saveTranscript = true;
        ended.status = core::SessionStatus::ended;
        // Quarters and halves have an exact binary form, so these times can be compared for
        // equality after a round trip through a double.
        ended.createdAt = 1'700'000'000.25;
        ended.startedAt = 1'700'000'600.5;
        ended.endedAt = 1'700'002'400.75;

        // The braces value-initialise the record, so what is not assigned below, such as the title
        // and the start and end times, keeps its default.
        core::Session ready{};
        ready.id = QStringLiteral("5D0F9E22-READY");
        ready.kind = core::SessionKind::sales;
        ready.background = QStringLiteral("Pitch deck notes");
        ready.languageIdentifier = QStringLiteral("en-US");
        ready.saveTranscript = false;
        ready.status = core::SessionStatus::ready;
        ready.createdAt = 1'700'003'000;

        core::Session interrupted{};
        interrupted.id = QStringLiteral("9A7B1C44-LIVE");
        interrupted.title = QStringLiteral("Weekly sync");
        interrupted.kind = core::SessionKind::meeting;
        interrupted.role = QStringLiteral("Lead");
        interrupted.languageIdentifier = QStringLiteral("fr-FR");
        interrupted.status = core::SessionStatus::live;
        interrupted.createdAt = 1'699'000'000;
        interrupted.startedAt = 1'700'001'000;
        // The order is not that of creation: the last record has the earliest createdAt.
        return {ended, ready, interrupted};
    }

    static std::vector<core::TranscriptSegment> segments() {
        return {
            {QStringLiteral("seg-1"), QStringLiteral("0B6E3C1A-ENDED"), core::Speaker::them,
             QStringLiteral("Tell me about yourself."), 1'700'000'610, 1'700'000'612.5},
            {QStringLiteral("seg-2"), QStringLiteral("0B6E3C1A-ENDED"), core::Speaker::me,
             QStringLiteral("I lead a payments team."), 1'700'000'613, 1'700'000'616},
        };
    }

    static std::vector<core::AIMessage> messages() {
        core::AIMessage answer{};
        answer.id = QStringLiteral("msg-1");
        answer.sessionID = QStringLiteral("0B6E3C1A-ENDED");
        answer.kind = core::AIMessageKind::answer;
        answer.question = QStringLiteral("Tell me about yourself.");
        answer.content = QStringLiteral("**Payments**, five years.");
        answer.status = core::AIMessageStatus::complete;
        answer.engineName = QStringLiteral("Model server");
        answer.createdAt = 1'700'000'614;
        // Starting from a copy carries over the session id, the question and the engine name; only
        // the fields assigned below differ from the first message.
        core::AIMessage failed = answer;
        failed.id = QStringLiteral("msg-2");
        failed.kind = core::AIMessageKind::summary;
        failed.content = QString();
        failed.status = core::AIMessageStatus::failed;
        failed.errorText = QStringLiteral("The server answered with status 500");
        failed.createdAt = 1'700'002'500;
        return {answer, failed};
    }

    static std::vector<core::SavedBackground> backgrounds() {
        return {{QStringLiteral("bg-1"), QStringLiteral("Résumé"), QStringLiteral("Ten years in payments."),
                 1'700'000'100}};
    }
};

} // namespace velmo::test
