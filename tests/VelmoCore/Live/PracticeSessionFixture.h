#pragma once

#include "LiveSessionFixture.h"
#include "Practice/InterviewerPrompt.h"
#include "support/ScriptedAnswerEngine.h"
#include "support/ScriptedScreenCapturer.h"
#include "support/ScriptedVoice.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace velmo::test {

// Which of the scripted parts a practice session gets.
struct PracticeParts {
    bool voice = true;
    bool capturer = true;
};

// A practice session with a scripted interviewer model, voice and screen capturer, in virtual time.
class PracticeSessionFixture : public LiveSessionFixture {
protected:
    using Parts = PracticeParts;

    PracticeSessionFixture()
        : engine(std::make_shared<ScriptedAnswerEngine>(time)), voice(std::make_shared<ScriptedVoice>(time)),
          capturer(std::make_shared<ScriptedScreenCapturer>(time)) {}

    static core::PracticeSetup setup(int questionCount = 5, int crossQuestions = 2,
                                     bool includesCoding = true) {
        return core::PracticeSetup(QStringLiteral("Queues"), core::PracticeRound{},
                                   core::PracticeDifficulty{}, questionCount, crossQuestions, includesCoding,
                                   QStringLiteral("Python"));
    }

    // The engine provider hands out whatever `engine` holds when a turn starts.
    std::unique_ptr<core::LiveSession> makePractice(const core::Session& session, Parts parts = {}) {
        auto services = dependencies();
        services.engineProvider = [this] { return engine; };
        services.screenCapturer = parts.capturer ? capturer : nullptr;
        services.voice = parts.voice ? voice : nullptr;
        return std::make_unique<core::LiveSession>(session, std::move(services));
    }

    // Starts the interview without audio; the opening request is out when this returns.
    std::unique_ptr<core::LiveSession> startPractice(const core::PracticeSetup& practice, Parts parts = {}) {
        auto live = makePractice(makeSession(), parts);
        live->start(false, practice);
        time.runPending();
        return live;
    }

    // Replies to the newest request; a voice then says the line to its end.
    void interviewerSays(const QString& text) {
        engine->reply({text});
        time.runPending();
        if (voice->isSpeaking()) {
            voice->finishLine();
            time.runPending();
        }
    }

    // A finished phrase of the candidate that ends now.
    void candidateSays(core::LiveSession& live, const QString& text, bool isFinal = true) {
        const double end = time.now() - live.state().session().startedAt.value_or(time.now());
        live.ingest({text, isFinal, end - 1, end}, core::Speaker::me);
    }

    // Whether request `index` asks the interviewer for `step`.
    bool asksFor(const core::LiveSession& live, qsizetype index, const core::InterviewerStep& step,
                 bool sharingScreen = false) {
        if (index >= engine->requests().size()) {
            return false;
        }
        const auto& session = live.state().session();
        const auto expected = (core::InterviewerPrompt::persona(session, *live.practiceSetup())
                               << core::InterviewerPrompt::stepInstruction(
                                      step, session, *live.practiceSetup(), {}, sharingScreen))
                                  .join(u'\n');
        return engine->requests().at(index).instructions == expected;
    }

    // The interviewer's stored lines, oldest first.
    std::vector<core::TranscriptSegment> interviewerLines(const core::LiveSession& live) {
        std::vector<core::TranscriptSegment> lines;
        const auto stored = database->segments(live.state().session().id);
        if (!stored) {
            ADD_FAILURE() << "the segments could not be read";
            return lines;
        }
        for (const auto& segment : *stored) {
            if (segment.speaker == core::Speaker::them) {
                lines.push_back(segment);
            }
        }
        return lines;
    }

    std::shared_ptr<ScriptedAnswerEngine> engine;
    std::shared_ptr<ScriptedVoice> voice;
    std::shared_ptr<ScriptedScreenCapturer> capturer;
};

} // namespace velmo::test
