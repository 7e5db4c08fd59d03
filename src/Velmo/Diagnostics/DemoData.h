#pragma once

#include <Account/AuthSession.h>
#include <Models/AIMessage.h>
#include <Models/PracticeSetup.h>
#include <Models/SavedBackground.h>
#include <Models/ServerEndpoints.h>
#include <Models/Session.h>
#include <Models/Speaker.h>
#include <Models/TranscriptSegment.h>
#include <QString>
#include <Speech/SpeechUpdate.h>
#include <utility>
#include <vector>

namespace velmo::app {

// The fictitious people, companies and records of the demo data. Times are seconds since 1970,
// built as offsets from one base time.
class DemoData {
public:
    DemoData() = delete;

    static inline const QString hiringCompany = QStringLiteral("Corvane Systems");
    static inline const QString meetingCompany = QStringLiteral("Halden Logistics");
    static inline const QString salesCompany = QStringLiteral("Brightmoor Foods");
    static inline const QString interviewerName = QStringLiteral("Maren");
    static inline const QString personEmail = QStringLiteral("alex.morgan@example.com");

    static const QString background;
    static const QString briefing;
    static const QString extraInstructions;
    // What the first live session's engine answers.
    static const QString liveAnswer;
    static const QString chatDraft;
    static const QString codeError;
    static const QString practiceTopics;
    static const QString meetingApp;

    static core::Session interviewSession(double base);
    static core::Session meetingSession(double base);
    static core::Session salesSession(double base);
    static core::Session secondInterviewSession(double now);
    static core::SavedBackground savedBackground(double now);
    static std::vector<core::TranscriptSegment> meetingTranscript(const QString& sessionID, double base);
    // The summary, then the answer.
    static std::vector<core::AIMessage> meetingAnswers(const QString& sessionID, double base);
    // What the other side and the user say in the first live session, in order.
    static std::vector<std::pair<core::SpeechUpdate, core::Speaker>> liveSpeech();
    static core::PracticeSetup practiceSetup();
    // A project address that never resolves: the snapshots make no request.
    static core::ServerEndpoints endpoints();
    static core::AuthSession signedInSession();
};

} // namespace velmo::app
