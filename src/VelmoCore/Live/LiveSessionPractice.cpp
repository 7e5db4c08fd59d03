/*
 * Runs the interviewer's side of a practice interview: each turn may capture the screen, asks the
 * engine for a line, adds it to the transcript, speaks it and moves the plan on. The chain goes
 * from runPracticeStep through beginPracticeTurn, requestInterviewerLine, streamInterviewerLine
 * and takeInterviewerReply to finishInterviewerLine, and practiceTask_ holds whichever
 * asynchronous step is pending. Callbacks check a token first, so one that belongs to a replaced
 * turn does nothing. The candidate's actions and the silence timers start a turn only from a
 * fitting practice state, and a turn that fails returns to its fallback state with the plan not
 * advanced.
 */
#include "Live/LiveSession.h"
#include "Practice/InterviewPlan.h"
#include "Practice/InterviewerPrompt.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Settings/AppSettings.h"
#include "Storage/Database.h"
#include "Transcript/QuestionDetector.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace velmo::core {

// Data of one interviewer turn, filled in by runPracticeStep and then shared as const by the
// callbacks of the chain, which keep it alive until the last of them is gone.
struct LiveSession::PracticeTurn {
    // Compared with practiceTask_ to tell whether this turn is still the one in progress.
    TaskSlot<InterviewerTurnTask>::Token token = 0;
    InterviewerStep step;
    std::shared_ptr<AnswerEngine> engine;
    // The plan as it stood when the turn started; the request is built from it.
    PracticeProgress progress;
    std::optional<QString> problem;
    // Where a failed turn leaves the interview, so that the candidate can go on from there.
    PracticeState fallback = PracticeState::listening;
    // Decided once at the start, so the later callbacks do not consult the plan again.
    bool looksAtScreen = false;
};

namespace {

using StepKind = InterviewerStep::Kind;

} // namespace

// Starts a turn, replacing one still in progress because the token is renewed. Without a practice
// setup it does nothing, which is what lets requestInterviewerLine dereference practiceSetup_.
void LiveSession::runPracticeStep(const InterviewerStep& step) {
    if (!practiceSetup_) {
        return;
    }
    auto turn = std::make_shared<PracticeTurn>();
    turn->token = practiceTask_.renew();
    turn->step = step;
    const auto current = state_->practice();
    // Thinking and speaking belong to a turn, so they cannot be returned to once that turn is
    // replaced. Replacing a speaking turn gives the fallback listening, while a hint asked for
    // during coding falls back to coding.
    const bool busy = !current || *current == PracticeState::thinking || *current == PracticeState::speaking;
    turn->fallback = busy ? PracticeState::listening : *current;
    // Must come after the fallback is worked out, since that reads the state this line overwrites.
    state_->setPractice(PracticeState::thinking);
    turn->engine = engineProvider_ ? engineProvider_() : nullptr;
    turn->progress = state_->practiceProgress();
    turn->problem = state_->practiceProblem();
    turn->looksAtScreen = InterviewPlan::looksAtScreen(step, state_->practiceProgress(),
                                                       state_->isSharingScreenWithInterviewer());
    // The zero delay hands the turn to the scheduler, while the state already reads thinking. A
    // step requested before it begins renews the token, and beginPracticeTurn then drops this one.
    practiceTask_.hold(
        InterviewerTurnTask(scheduler_.singleShot(0, [this, turn] { beginPracticeTurn(turn); })));
}

bool LiveSession::isPracticeTurnCurrent(const PracticeTurn& turn) const {
    return practiceTask_.isCurrent(turn.token);
}

void LiveSession::beginPracticeTurn(const std::shared_ptr<const PracticeTurn>& turn) {
    if (!isPracticeTurnCurrent(*turn)) {
        return;
    }
    // Without a capturer the turn goes on without a picture instead of failing.
    if (!turn->looksAtScreen || !screenCapturer_) {
        requestInterviewerLine(turn, std::nullopt);
        return;
    }
    practiceTask_.hold(
        InterviewerTurnTask(screenCapturer_->capture([this, turn](ScreenCapturing::Result result) {
            if (!isPracticeTurnCurrent(*turn)) {
                return;
            }
            // A failed capture only means the interviewer does not see the screen this time.
            requestInterviewerLine(turn, result ? std::optional<CapturedScreen>(*result) : std::nullopt);
        })));
}

// Builds the request from the turn's snapshot and the current transcript. With no engine the turn
// ends at once in its fallback state, so the interview does not stay in thinking.
void LiveSession::requestInterviewerLine(const std::shared_ptr<const PracticeTurn>& turn,
                                         const std::optional<CapturedScreen>& screen) {
    if (state_->hasEnded()) {
        return;
    }
    if (!turn->engine) {
        practiceTask_.finish(turn->token);
        state_->setPractice(turn->fallback);
        return;
    }
    // The picture goes along only if there is one, the engine takes images and the setting allows
    // it. The recognised text is passed to the prompt whenever a capture succeeded, even when the
    // picture is left out.
    const bool attachImage = screen && turn->engine->acceptsImages() && settings_.sendScreenshotImage();
    auto request = InterviewerPrompt::request(
        turn->step, state_->session(), *practiceSetup_, turn->progress, assembler_.turns(false),
        turn->problem, screen ? std::optional<QString>(screen->recognizedText) : std::nullopt,
        state_->isSharingScreenWithInterviewer(), attachImage, turn->engine->contextTokenLimit());
    if (attachImage) {
        request.imageJPEG = screen->jpeg;
    }
    streamInterviewerLine(turn, request);
}

void LiveSession::streamInterviewerLine(const std::shared_ptr<const PracticeTurn>& turn,
                                        const AnswerRequest& request) {
    // Each attempt has its own buffer, so pieces received before a failure do not end up in the
    // text of the retry.
    auto text = std::make_shared<QString>();
    AnswerStream::Handlers handlers;
    handlers.onPiece = [text](const QString& piece) { text->append(piece); };
    handlers.onEnd = [this, turn, text, request](const AnswerStream::End& end) {
        if (!isPracticeTurnCurrent(*turn) || state_->hasEnded()) {
            return;
        }
        if (end.kind == AnswerStream::End::Kind::completed) {
            takeInterviewerReply(turn, *text);
            return;
        }
        // Some engines fail on images; the same request without one gets a second chance.
        if (end.kind == AnswerStream::End::Kind::failed && request.imageJPEG) {
            // The copy has no image, so a second failure cannot enter this branch again and goes
            // to failPracticeTurn: at most two attempts per turn.
            auto withoutImage = request;
            withoutImage.imageJPEG.reset();
            streamInterviewerLine(turn, withoutImage);
            return;
        }
        failPracticeTurn(turn, end);
    };
    practiceTask_.hold(InterviewerTurnTask(turn->engine->streamAnswer(request, std::move(handlers))));
}

// Ends a turn whose stream did not complete. advancePractice has not run yet, so the same step can
// be taken again; a message appears only if the stream reported an error.
void LiveSession::failPracticeTurn(const std::shared_ptr<const PracticeTurn>& turn,
                                   const AnswerStream::End& end) {
    practiceTask_.finish(turn->token);
    if (end.error) {
        show(u"The interviewer could not continue: "_s + describe(*end.error));
    }
    state_->setPractice(turn->fallback);
}

void LiveSession::takeInterviewerReply(const std::shared_ptr<const PracticeTurn>& turn, const QString& text) {
    const auto reply = InterviewerReply::parse(text, turn->step.kind == StepKind::presentProblem);
    // A reply with nothing to say leaves the plan where it was and produces no transcript line.
    if (reply.spoken.isEmpty()) {
        practiceTask_.finish(turn->token);
        state_->setPractice(turn->fallback);
        return;
    }
    // From here the plan has moved on, so later exits use next and not the fallback.
    const auto next = advancePractice(turn->step, reply);
    const auto line = assembler_.append(reply.spoken, Speaker::them, clock_.now());
    // If the transcript takes no line there is nothing to speak or to close, but the interview
    // still goes on to the next state.
    if (!line) {
        practiceTask_.finish(turn->token);
        state_->setPractice(next);
        return;
    }
    // Stored now and again in finishInterviewerLine, when the end time is known.
    if (state_->session().saveTranscript) {
        noteStored(database_->saveSegment(*line));
    }
    publishTurns();
    lastInterviewerLine_ = reply.spoken;
    // The closing line asks nothing that needs a suggested answer.
    if (turn->step.kind != StepKind::closing) {
        answers_.scheduleAutoAnswer();
    }
    // Has to precede finishInterviewerLine, which sets the state that follows; without a voice
    // that call happens immediately below.
    state_->setPractice(PracticeState::speaking);
    if (!voice_) {
        finishInterviewerLine(turn, line->id, next);
        return;
    }
    practiceTask_.hold(InterviewerTurnTask(voice_->speak(reply.spoken,
                                                         [this, turn, id = line->id, next] {
                                                             if (!isPracticeTurnCurrent(*turn) ||
                                                                 state_->hasEnded()) {
                                                                 return;
                                                             }
                                                             finishInterviewerLine(turn, id, next);
                                                         }),
                                           voice_));
}

// Closes the line once it has been spoken, or straight away without a voice. The end time is set
// first, so that the covered answers, the database and the published turns all get the updated
// line.
void LiveSession::finishInterviewerLine(const std::shared_ptr<const PracticeTurn>& turn,
                                        const QString& segmentID, PracticeState next) {
    const double now = clock_.now();
    if (const auto line = assembler_.setEnd(segmentID, now)) {
        answers_.keepCovered(*line);
        if (state_->session().saveTranscript) {
            noteStored(database_->saveSegment(*line));
        }
        publishTurns();
    }
    // Extends the mark past the end of the speech: with now at 100 and a hold-off of 2 it would be
    // 102.
    ignoreMicrophoneUntil_ = now + microphoneHoldOff_;
    // scheduleClarification uses this as the start of the candidate's current remarks.
    lastInterviewerLineEnded_ = now;
    practiceTask_.finish(turn->token);
    state_->setPractice(next);
    if (next == PracticeState::finished) {
        show(u"Practice complete. End the session to see your feedback."_s);
    }
}

// Lets the plan work on a local copy of the position and writes all four parts back. They must
// stay together, because the next turn reads them as its starting point.
PracticeState LiveSession::advancePractice(const InterviewerStep& step, const InterviewerReply& reply) {
    InterviewPlan::Position position{state_->practiceProgress(), state_->practiceProblem(),
                                     practiceProblemsGiven_, state_->isSharingScreenWithInterviewer()};
    const auto next = InterviewPlan::advance(position, step, reply);
    practiceProblemsGiven_ = position.problemsGiven;
    state_->setPracticeProgress(position.progress);
    state_->setPracticeProblem(position.problem);
    state_->setIsSharingScreenWithInterviewer(position.sharingScreen);
    return next;
}

std::optional<InterviewerStep> LiveSession::nextPracticeStepAfterAnswer() const {
    return InterviewPlan::nextStepAfterAnswer(state_->practiceProgress(), practiceSetup_);
}

// Restarts the silence timer. The old one is cancelled before the settings are checked, so turning
// the feature off or a delay of zero or less also leaves no timer pending.
void LiveSession::schedulePracticeAdvance() {
    practiceAdvanceTask_.cancel();
    if (!settings_.practiceAutoAdvance() || practiceSilenceDelay_ <= 0) {
        return;
    }
    const auto token = practiceAdvanceTask_.renew();
    practiceAdvanceTask_.hold(scheduler_.singleShot(practiceSilenceDelay_, [this, token] {
        if (!practiceAdvanceTask_.isCurrent(token)) {
            return;
        }
        practiceAdvanceTask_.finish(token);
        // The state may have changed while the timer ran, for example because the candidate
        // finished the answer by hand.
        if (!isPracticeState(PracticeState::listening)) {
            return;
        }
        if (const auto step = nextPracticeStepAfterAnswer()) {
            runPracticeStep(*step);
        }
    }));
}

// Shares practiceAdvanceTask_ with the silence timer, so scheduling either one makes the other's
// token stale. When the delay has passed, the interviewer replies only if the candidate's words
// ask for clarification.
void LiveSession::scheduleClarification() {
    const auto token = practiceAdvanceTask_.renew();
    practiceAdvanceTask_.hold(scheduler_.singleShot(practiceClarifyDelay_, [this, token] {
        if (!practiceAdvanceTask_.isCurrent(token)) {
            return;
        }
        practiceAdvanceTask_.finish(token);
        if (!isPracticeState(PracticeState::coding)) {
            return;
        }
        // Only what the candidate said since the interviewer last spoke.
        const double since = lastInterviewerLineEnded_.value_or(std::numeric_limits<double>::lowest());
        QStringList said;
        for (const auto& segment : assembler_.segments()) {
            // The end time decides: with the interviewer's line ending at 30, a segment from 25 to
            // 31 counts and one from 20 to 29 does not.
            if (segment.speaker == Speaker::me && segment.endedAt >= since) {
                said.append(segment.text);
            }
        }
        // Joined first, so that a question split over several segments is judged as a whole.
        if (QuestionDetector::asksForClarification(said.join(u' '))) {
            runPracticeStep(InterviewerStep::of(StepKind::clarify));
        }
    }));
}

// Ends the answer by hand instead of waiting for silence. The timer is cancelled only when there
// is a next step; otherwise it stays as it was.
void LiveSession::finishPracticeAnswer() {
    if (!isPracticeState(PracticeState::listening)) {
        return;
    }
    if (const auto step = nextPracticeStepAfterAnswer()) {
        practiceAdvanceTask_.cancel();
        runPracticeStep(*step);
    }
}

// Speaks the last line again without the engine, a new transcript line or a change to the plan,
// then returns to the state it came from.
void LiveSession::repeatPracticeQuestion() {
    const auto current = state_->practice();
    // An empty state differs from both values and so returns here too, which is why current can be
    // dereferenced below.
    if ((current != PracticeState::listening && current != PracticeState::coding) || !lastInterviewerLine_ ||
        !voice_) {
        return;
    }
    practiceAdvanceTask_.cancel();
    const auto token = practiceTask_.renew();
    state_->setPractice(PracticeState::speaking);
    practiceTask_.hold(
        InterviewerTurnTask(voice_->speak(*lastInterviewerLine_,
                                          [this, token, back = *current] {
                                              if (!practiceTask_.isCurrent(token) || state_->hasEnded()) {
                                                  return;
                                              }
                                              const double now = clock_.now();
                                              // The same marks as after a first reading, so the
                                              // repeated speech also moves the start of the
                                              // candidate's remarks.
                                              ignoreMicrophoneUntil_ = now + microphoneHoldOff_;
                                              lastInterviewerLineEnded_ = now;
                                              practiceTask_.finish(token);
                                              state_->setPractice(back);
                                          }),
                            voice_));
}

// Tries one capture before the problem is presented. On failure the state stays waitingForScreen,
// so the candidate can try again or continue without sharing.
void LiveSession::sharePracticeScreen() {
    if (!isPracticeState(PracticeState::waitingForScreen)) {
        return;
    }
    if (!screenCapturer_) {
        show(u"Screen capture is not available"_s);
        return;
    }
    // The screenshot is not kept: it proves the screen can be captured, which may also ask the
    // system for permission.
    const auto token = screenShareCheck_.renew();
    screenShareCheck_.hold(screenCapturer_->capture([this, token](ScreenCapturing::Result result) {
        if (!screenShareCheck_.isCurrent(token)) {
            return;
        }
        screenShareCheck_.finish(token);
        if (state_->hasEnded()) {
            return;
        }
        if (!result) {
            show(u"Your screen could not be shared: "_s + describe(result.error()));
            return;
        }
        // Checked again because the candidate may have continued without sharing while the capture
        // was running; the problem must not be presented twice.
        if (isPracticeState(PracticeState::waitingForScreen)) {
            // Set before the step starts, since runPracticeStep reads the flag to decide whether
            // the turn looks at the screen.
            state_->setIsSharingScreenWithInterviewer(true);
            runPracticeStep(InterviewerStep::of(StepKind::presentProblem));
        }
    }));
}

void LiveSession::continueWithoutSharingScreen() {
    if (isPracticeState(PracticeState::waitingForScreen)) {
        runPracticeStep(InterviewerStep::of(StepKind::presentProblem));
    }
}

void LiveSession::stopSharingScreen() {
    state_->setIsSharingScreenWithInterviewer(false);
}

void LiveSession::requestPracticeHint() {
    if (isPracticeState(PracticeState::coding)) {
        // A failed hint returns to coding, where a clarification timer left running could still
        // fire and start a turn of its own.
        practiceAdvanceTask_.cancel();
        runPracticeStep(InterviewerStep::of(StepKind::hint));
    }
}

// Moves from coding to the review. If that turn fails, its fallback is coding, so the candidate
// can finish again.
void LiveSession::finishCoding() {
    if (isPracticeState(PracticeState::coding)) {
        practiceAdvanceTask_.cancel();
        runPracticeStep(InterviewerStep::of(StepKind::reviewCode));
    }
}

QString LiveSession::practiceStepLabel() const {
    return InterviewPlan::stepLabel(state_->practiceProgress(), practiceSetup_);
}

} // namespace velmo::core
