#pragma once

#include "AI/AnswerEngine.h"
#include "Live/CapturedScreen.h"
#include "Live/InterviewerTurnTask.h"
#include "Live/LiveSessionDependencies.h"
#include "Live/LiveSessionTiming.h"
#include "Live/LiveState.h"
#include "Live/TaskSlot.h"
#include "Models/PracticeSetup.h"
#include "Models/TranscriptSegment.h"
#include "Practice/InterviewerReply.h"
#include "Practice/InterviewerStep.h"
#include "Transcript/TranscriptAssembler.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {

// The interviewer of a practice session: its turns (a line asked of the engine, added to the
// transcript and spoken), the controls of the practice bar, and the timers that move the
// interview on after the candidate's answer. One turn runs at a time; each new one cancels the one
// before, and a cancelled turn changes nothing after its cancellation.
//
// Writes the practice fields of the live state and reads the transcript; adds its lines to the
// transcript through the session. Main thread only.
class PracticeInterviewer {
public:
    // What the interviewer asks of the session.
    struct Events {
        std::function<void(const QString& notice)> notice;
        // Adds the interviewer's line to the transcript now and gives its segment, or nothing when
        // the line is empty once cleaned. `answerable`: automatic answers may suggest a reply.
        std::function<std::optional<TranscriptSegment>(const QString& line, bool answerable)> addLine;
        // The line has been said to its end, at `at`.
        std::function<void(const QString& segmentID, double at)> endLine;
    };

    // The state, the transcript and the dependencies' references outlive the interviewer.
    PracticeInterviewer(LiveState& state, const TranscriptAssembler& transcript,
                        const LiveSessionDependencies& dependencies, const LiveSessionTiming& timing,
                        Events events);
    PracticeInterviewer(const PracticeInterviewer&) = delete;
    PracticeInterviewer& operator=(const PracticeInterviewer&) = delete;

    const std::optional<PracticeSetup>& setup() const { return setup_; }
    const QStringList& problemsGiven() const { return problemsGiven_; }
    // Where the interview stands, for the practice bar.
    QString stepLabel() const;
    // The interviewer is speaking or has only just stopped: what the microphone hears now is its
    // own voice.
    bool isAudible() const;

    // Makes the run a practice interview that has not started yet.
    void begin(PracticeSetup setup);
    // The opening line, in a practice interview.
    void open();
    // The end of the run: no turn or timer goes on, the voice stops, the screen is not shared.
    void stop();

    // The candidate is speaking: the timers count from the end of the speech.
    void candidateSpeaking();
    // The candidate finished a phrase: the silence advance while listening, the clarification
    // check while coding.
    void candidatePaused();

    // The controls. Each does nothing in a state that does not accept it.
    void finishAnswer();
    void repeatQuestion();
    void shareScreen();
    void continueWithoutSharingScreen();
    void stopSharingScreen();
    void requestHint();
    void finishCoding();

private:
    // Tests of the microphone gate set the hold-off.
    friend class LiveSessionProbe;

    // One interviewer turn: what it was started with.
    struct Turn;

    bool isIn(PracticeState state) const { return state_.practice() == state; }
    void runStep(const InterviewerStep& step);
    void beginTurn(const std::shared_ptr<const Turn>& turn);
    void requestLine(const std::shared_ptr<const Turn>& turn, const std::optional<CapturedScreen>& screen);
    void streamLine(const std::shared_ptr<const Turn>& turn, const AnswerRequest& request);
    void failTurn(const std::shared_ptr<const Turn>& turn, const AnswerStream::End& end);
    void takeReply(const std::shared_ptr<const Turn>& turn, const QString& text);
    void finishLine(const std::shared_ptr<const Turn>& turn, const QString& segmentID, PracticeState next);
    // The voice stopped: microphone speech counts again after the hold-off.
    void noteLineEnded(double at);
    // Applies the plan for a spoken step and returns the state to enter after the line.
    PracticeState advance(const InterviewerStep& step, const InterviewerReply& reply);
    std::optional<InterviewerStep> nextStepAfterAnswer() const;
    bool isCurrent(const Turn& turn) const;
    void scheduleAdvance();
    void scheduleClarification();

    LiveState& state_;
    const TranscriptAssembler& transcript_;
    AppSettings& settings_;
    const Clock& clock_;
    Scheduler& scheduler_;
    LiveSessionDependencies::EngineProvider engineProvider_;
    std::shared_ptr<ScreenCapturing> screenCapturer_;
    std::shared_ptr<VoiceOutput> voice_;
    const double silenceDelay_;
    const double clarifyDelay_;
    const double microphoneHoldOff_;
    Events events_;

    std::optional<PracticeSetup> setup_;
    QStringList problemsGiven_;
    std::optional<double> ignoreMicrophoneUntil_;
    std::optional<QString> lastLine_;
    std::optional<double> lastLineEnded_;
    // The silence advance or the clarification check.
    TaskSlot<> advanceTask_;
    TaskSlot<InterviewerTurnTask> turnTask_;
    // The test screenshot of shareScreen().
    TaskSlot<> screenShareCheck_;
};

} // namespace velmo::core
