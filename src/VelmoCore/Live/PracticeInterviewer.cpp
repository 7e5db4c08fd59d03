/*
 * Runs the interviewer's side of a practice interview as a chain of callbacks. A step enters at
 * runStep, may take a screenshot, asks the engine for a line, adds the reply to the transcript,
 * speaks it, and ends in finishLine, which enters the state the plan chose. The link between these
 * callbacks is the token in turnTask_: a callback whose token is no longer current returns without
 * touching the state. The practice state decides which controls and timers apply, and begin must
 * come before open because a step without a setup is ignored.
 */
#include "Live/PracticeInterviewer.h"

#include "Live/ErrorText.h"
#include "Practice/InterviewPlan.h"
#include "Practice/InterviewerPrompt.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Settings/AppSettings.h"
#include "Transcript/QuestionDetector.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace velmo::core {

// Shared by the callbacks of one turn, which see it as const once runStep has filled it. The
// engine is held here so that the image check, the token limit and a second request all use the
// same one, even if the provider would give another by then.
struct PracticeInterviewer::Turn {
    TaskSlot<InterviewerTurnTask>::Token token = 0;
    InterviewerStep step;
    std::shared_ptr<AnswerEngine> engine;
    // The plan as it stood when the turn started; the request is built from it.
    PracticeProgress progress;
    // The problem as it stood at the start of the turn, like the progress.
    std::optional<QString> problem;
    // Where a failed turn leaves the interview, so that the candidate can go on from there.
    PracticeState fallback = PracticeState::listening;
    // Decided once in runStep; without a screen capturer the turn goes on with no screenshot.
    bool looksAtScreen = false;
};

namespace {

using StepKind = InterviewerStep::Kind;

} // namespace

PracticeInterviewer::PracticeInterviewer(LiveState& state, const TranscriptAssembler& transcript,
                                         const LiveSessionDependencies& dependencies,
                                         const LiveSessionTiming& timing, Events events)
    : state_(state), transcript_(transcript), settings_(dependencies.settings), clock_(dependencies.clock),
      scheduler_(dependencies.scheduler), engineProvider_(dependencies.engineProvider),
      screenCapturer_(dependencies.screenCapturer), voice_(dependencies.voice),
      silenceDelay_(timing.practiceSilenceDelay), clarifyDelay_(timing.practiceClarifyDelay),
      microphoneHoldOff_(timing.microphoneHoldOff), events_(std::move(events)) {}

QString PracticeInterviewer::stepLabel() const {
    return InterviewPlan::stepLabel(state_.practiceProgress(), setup_);
}

// Covers the speech and the hold-off after it. With a line ended at 10.0 and a hold-off of 0.5,
// this is true at 10.3 and false from 10.5 on, since the comparison is strict.
bool PracticeInterviewer::isAudible() const {
    return state_.practice() == PracticeState::speaking ||
           (ignoreMicrophoneUntil_ && clock_.now() < *ignoreMicrophoneUntil_);
}

// Leaves the state at thinking, so until open runs, the controls that need listening, coding or
// waitingForScreen do nothing.
void PracticeInterviewer::begin(PracticeSetup setup) {
    setup_ = std::move(setup);
    state_.setPracticeProgress(PracticeProgress());
    state_.setPractice(PracticeState::thinking);
}

void PracticeInterviewer::open() {
    runStep(InterviewerStep::of(StepKind::opening));
}

// Cancels the turn before the voice is stopped, so a completion that still arrives finds its token
// stale and cannot move the interview on.
void PracticeInterviewer::stop() {
    turnTask_.cancel();
    advanceTask_.cancel();
    if (voice_) {
        voice_->stop();
    }
    state_.setIsSharingScreenWithInterviewer(false);
}

// Starts a turn for the step and makes the turn before it stale. What the turn needs is copied
// now, because the state can change while the screenshot, the engine and the voice are at work.
void PracticeInterviewer::runStep(const InterviewerStep& step) {
    if (!setup_) {
        return;
    }
    auto turn = std::make_shared<Turn>();
    turn->token = turnTask_.renew();
    turn->step = step;
    // Read before the state becomes thinking below; otherwise the fallback could never be the
    // state the candidate was in.
    const auto current = state_.practice();
    const bool busy = !current || *current == PracticeState::thinking || *current == PracticeState::speaking;
    // A hint asked for while coding falls back to coding. A step started while thinking, such as
    // the opening, falls back to listening, since going back to thinking would leave the candidate
    // with no control that works.
    turn->fallback = busy ? PracticeState::listening : *current;
    state_.setPractice(PracticeState::thinking);
    turn->engine = engineProvider_ ? engineProvider_() : nullptr;
    turn->progress = state_.practiceProgress();
    turn->problem = state_.practiceProblem();
    turn->looksAtScreen = InterviewPlan::looksAtScreen(step, state_.practiceProgress(),
                                                       state_.isSharingScreenWithInterviewer());
    // The slot holds whichever operation the turn is waiting for: first this timer, then the
    // capture, the answer stream and the speech. Cancelling the slot therefore stops the turn at
    // any stage.
    turnTask_.hold(InterviewerTurnTask(scheduler_.singleShot(0, [this, turn] { beginTurn(turn); })));
}

bool PracticeInterviewer::isCurrent(const Turn& turn) const {
    return turnTask_.isCurrent(turn.token);
}

void PracticeInterviewer::beginTurn(const std::shared_ptr<const Turn>& turn) {
    if (!isCurrent(*turn)) {
        return;
    }
    if (!turn->looksAtScreen || !screenCapturer_) {
        requestLine(turn, std::nullopt);
        return;
    }
    turnTask_.hold(InterviewerTurnTask(screenCapturer_->capture([this, turn](ScreenCapturing::Result result) {
        if (!isCurrent(*turn)) {
            return;
        }
        // A failed capture only means the interviewer does not see the screen this time.
        requestLine(turn, result ? std::optional<CapturedScreen>(*result) : std::nullopt);
    })));
}

void PracticeInterviewer::requestLine(const std::shared_ptr<const Turn>& turn,
                                      const std::optional<CapturedScreen>& screen) {
    if (state_.hasEnded()) {
        return;
    }
    // Without an engine the turn ends quietly in its fallback state; the plan has not moved, so
    // the same step can be asked for again.
    if (!turn->engine) {
        turnTask_.finish(turn->token);
        state_.setPractice(turn->fallback);
        return;
    }
    // The picture needs a capture, an engine that takes images and the user's setting. When one of
    // the last two is missing, the recognised text of the screen still goes into the request.
    const bool attachImage = screen && turn->engine->acceptsImages() && settings_.sendScreenshotImage();
    auto request = InterviewerPrompt::request(
        turn->step, state_.session(), *setup_, turn->progress, transcript_.turns(false), turn->problem,
        screen ? std::optional<QString>(screen->recognizedText) : std::nullopt,
        state_.isSharingScreenWithInterviewer(), attachImage, turn->engine->contextTokenLimit());
    if (attachImage) {
        request.imageJPEG = screen->jpeg;
    }
    streamLine(turn, request);
}

// Collects the pieces of the reply and acts on them only at the end, because the reply must be
// parsed as a whole before it can be spoken.
void PracticeInterviewer::streamLine(const std::shared_ptr<const Turn>& turn, const AnswerRequest& request) {
    // A new buffer for each call, so the second try without an image does not begin with pieces of
    // the failed one.
    auto text = std::make_shared<QString>();
    AnswerStream::Handlers handlers;
    handlers.onPiece = [text](const QString& piece) { text->append(piece); };
    handlers.onEnd = [this, turn, text, request](const AnswerStream::End& end) {
        if (!isCurrent(*turn) || state_.hasEnded()) {
            return;
        }
        if (end.kind == AnswerStream::End::Kind::completed) {
            takeReply(turn, *text);
            return;
        }
        // Some engines fail on images; the same request without one gets a second chance.
        if (end.kind == AnswerStream::End::Kind::failed && request.imageJPEG) {
            // The copy has no image, so if it fails too, the condition above is false and the turn
            // fails: at most two requests are made for a turn.
            auto withoutImage = request;
            withoutImage.imageJPEG.reset();
            streamLine(turn, withoutImage);
            return;
        }
        failTurn(turn, end);
    };
    turnTask_.hold(InterviewerTurnTask(turn->engine->streamAnswer(request, std::move(handlers))));
}

// Gives the floor back to the candidate. The plan is untouched, as only takeReply advances it; an
// end that carries no error changes the state without a notice.
void PracticeInterviewer::failTurn(const std::shared_ptr<const Turn>& turn, const AnswerStream::End& end) {
    turnTask_.finish(turn->token);
    if (end.error) {
        events_.notice(u"The interviewer could not continue: "_s + errorText(*end.error));
    }
    state_.setPractice(turn->fallback);
}

void PracticeInterviewer::takeReply(const std::shared_ptr<const Turn>& turn, const QString& text) {
    const auto reply = InterviewerReply::parse(text, turn->step.kind == StepKind::presentProblem);
    // A reply with nothing to say is treated like a failed turn: the plan stays where it is and no
    // notice is shown.
    if (reply.spoken.isEmpty()) {
        turnTask_.finish(turn->token);
        state_.setPractice(turn->fallback);
        return;
    }
    // The plan moves on before the line is added and spoken, but the state it returns is entered
    // only afterwards. If addLine gives nothing, that state is entered at once, without speech.
    const auto next = advance(turn->step, reply);
    // No reply is suggested to the closing line, as the interview expects no answer to it.
    const auto line = events_.addLine(reply.spoken, turn->step.kind != StepKind::closing);
    if (!line) {
        turnTask_.finish(turn->token);
        state_.setPractice(next);
        return;
    }
    // Kept for repeatQuestion; a line that was not added to the transcript does not replace the
    // earlier one.
    lastLine_ = reply.spoken;
    state_.setPractice(PracticeState::speaking);
    // Without a voice the line ends as soon as it is added, so the state passes through speaking
    // to the next one within this call.
    if (!voice_) {
        finishLine(turn, line->id, next);
        return;
    }
    turnTask_.hold(InterviewerTurnTask(voice_->speak(reply.spoken,
                                                     [this, turn, id = line->id, next] {
                                                         if (!isCurrent(*turn) || state_.hasEnded()) {
                                                             return;
                                                         }
                                                         finishLine(turn, id, next);
                                                     }),
                                       voice_));
}

void PracticeInterviewer::finishLine(const std::shared_ptr<const Turn>& turn, const QString& segmentID,
                                     PracticeState next) {
    // One clock reading serves both the end of the segment and the hold-off, so the two agree.
    const double now = clock_.now();
    events_.endLine(segmentID, now);
    noteLineEnded(now);
    // The turn is closed before the new state is announced, so a step started in response to that
    // state is not ended by this call.
    turnTask_.finish(turn->token);
    state_.setPractice(next);
    if (next == PracticeState::finished) {
        events_.notice(u"Practice complete. End the session to see your feedback."_s);
    }
}

void PracticeInterviewer::noteLineEnded(double at) {
    ignoreMicrophoneUntil_ = at + microphoneHoldOff_;
    lastLineEnded_ = at;
}

// Works on a copy of the interview's position: the plan edits it, then all four parts are written
// back. The caller must set the returned state itself once the line is over.
PracticeState PracticeInterviewer::advance(const InterviewerStep& step, const InterviewerReply& reply) {
    InterviewPlan::Position position{state_.practiceProgress(), state_.practiceProblem(), problemsGiven_,
                                     state_.isSharingScreenWithInterviewer()};
    const auto next = InterviewPlan::advance(position, step, reply);
    problemsGiven_ = position.problemsGiven;
    state_.setPracticeProgress(position.progress);
    state_.setPracticeProblem(position.problem);
    state_.setIsSharingScreenWithInterviewer(position.sharingScreen);
    return next;
}

std::optional<InterviewerStep> PracticeInterviewer::nextStepAfterAnswer() const {
    return InterviewPlan::nextStepAfterAnswer(state_.practiceProgress(), setup_);
}

// Cancels the pending timer; candidatePaused starts a new one when the phrase ends.
void PracticeInterviewer::candidateSpeaking() {
    if (isIn(PracticeState::listening) || isIn(PracticeState::coding)) {
        advanceTask_.cancel();
    }
}

void PracticeInterviewer::candidatePaused() {
    if (isIn(PracticeState::listening)) {
        scheduleAdvance();
    } else if (isIn(PracticeState::coding)) {
        scheduleClarification();
    }
}

// Each pause starts the wait afresh. With a delay of 4 seconds, pauses at 10 and 12 lead to one
// advance at 16, not at 14.
void PracticeInterviewer::scheduleAdvance() {
    // Comes before the settings check, so a timer set earlier is dropped even if automatic advance
    // has been turned off since. A delay of zero or less also turns it off.
    advanceTask_.cancel();
    if (!settings_.practiceAutoAdvance() || silenceDelay_ <= 0) {
        return;
    }
    const auto token = advanceTask_.renew();
    advanceTask_.hold(scheduler_.singleShot(silenceDelay_, [this, token] {
        if (!advanceTask_.isCurrent(token)) {
            return;
        }
        advanceTask_.finish(token);
        // The timer was set while listening; a turn begun since then has changed the state and
        // must not be replaced by this one.
        if (!isIn(PracticeState::listening)) {
            return;
        }
        // The plan may have no next step, and then the interview simply keeps listening.
        if (const auto step = nextStepAfterAnswer()) {
            runStep(*step);
        }
    }));
}

// Unlike the silence advance, this does not depend on the automatic advance setting. If the
// candidate asked for nothing, coding goes on and the next pause checks again.
void PracticeInterviewer::scheduleClarification() {
    const auto token = advanceTask_.renew();
    advanceTask_.hold(scheduler_.singleShot(clarifyDelay_, [this, token] {
        if (!advanceTask_.isCurrent(token)) {
            return;
        }
        advanceTask_.finish(token);
        if (!isIn(PracticeState::coding)) {
            return;
        }
        // Only what the candidate said since the interviewer last spoke.
        const double since = lastLineEnded_.value_or(std::numeric_limits<double>::lowest());
        QStringList said;
        for (const auto& segment : transcript_.segments()) {
            // Compares the end of the segment: with a last line ended at 40, a segment from 38 to
            // 41 is included and one that ended at 39 is not.
            if (segment.speaker == Speaker::me && segment.endedAt >= since) {
                said.append(segment.text);
            }
        }
        if (QuestionDetector::asksForClarification(said.join(u' '))) {
            runStep(InterviewerStep::of(StepKind::clarify));
        }
    }));
}

void PracticeInterviewer::finishAnswer() {
    if (!isIn(PracticeState::listening)) {
        return;
    }
    // The silence timer is cancelled only when there is a step to run, so that it cannot ask for
    // the same step a second time.
    if (const auto step = nextStepAfterAnswer()) {
        advanceTask_.cancel();
        runStep(*step);
    }
}

// Speaks the last line again without asking the engine, adding to the transcript or moving the
// plan. It takes the turn slot, so a new step or stop cancels it like any other turn.
void PracticeInterviewer::repeatQuestion() {
    const auto current = state_.practice();
    // An unset state differs from both values and returns here too, so current holds a value
    // below.
    if ((current != PracticeState::listening && current != PracticeState::coding) || !lastLine_ || !voice_) {
        return;
    }
    advanceTask_.cancel();
    const auto token = turnTask_.renew();
    state_.setPractice(PracticeState::speaking);
    turnTask_.hold(InterviewerTurnTask(voice_->speak(*lastLine_,
                                                     [this, token, back = *current] {
                                                         if (!turnTask_.isCurrent(token) ||
                                                             state_.hasEnded()) {
                                                             return;
                                                         }
                                                         // The repeated line also starts the hold-off and
                                                         // moves the point from which the clarification check
                                                         // listens.
                                                         noteLineEnded(clock_.now());
                                                         turnTask_.finish(token);
                                                         state_.setPractice(back);
                                                     }),
                                       voice_));
}

void PracticeInterviewer::shareScreen() {
    if (!isIn(PracticeState::waitingForScreen)) {
        return;
    }
    if (!screenCapturer_) {
        events_.notice(u"Screen capture is not available"_s);
        return;
    }
    // The screenshot is not kept: it proves the screen can be captured, which may also ask the
    // system for permission.
    const auto token = screenShareCheck_.renew();
    // The check has its own slot and leaves the state at waitingForScreen, so the candidate can
    // still choose to continue without sharing while it runs.
    screenShareCheck_.hold(screenCapturer_->capture([this, token](ScreenCapturing::Result result) {
        if (!screenShareCheck_.isCurrent(token)) {
            return;
        }
        screenShareCheck_.finish(token);
        if (state_.hasEnded()) {
            return;
        }
        if (!result) {
            events_.notice(u"Your screen could not be shared: "_s + errorText(result.error()));
            return;
        }
        // The candidate may have gone on without sharing during the capture; the problem must not
        // be presented twice.
        if (isIn(PracticeState::waitingForScreen)) {
            // Set before runStep, which reads the flag to decide whether this turn looks at the
            // screen.
            state_.setIsSharingScreenWithInterviewer(true);
            runStep(InterviewerStep::of(StepKind::presentProblem));
        }
    }));
}

void PracticeInterviewer::continueWithoutSharingScreen() {
    if (isIn(PracticeState::waitingForScreen)) {
        runStep(InterviewerStep::of(StepKind::presentProblem));
    }
}

// Only the flag changes: the interview keeps its state, and the next step reads the flag when it
// starts.
void PracticeInterviewer::stopSharingScreen() {
    state_.setIsSharingScreenWithInterviewer(false);
}

// The clarification timer is cancelled first, so it cannot replace the hint with a turn of its
// own.
void PracticeInterviewer::requestHint() {
    if (isIn(PracticeState::coding)) {
        advanceTask_.cancel();
        runStep(InterviewerStep::of(StepKind::hint));
    }
}

void PracticeInterviewer::finishCoding() {
    if (isIn(PracticeState::coding)) {
        advanceTask_.cancel();
        runStep(InterviewerStep::of(StepKind::reviewCode));
    }
}

} // namespace velmo::core
