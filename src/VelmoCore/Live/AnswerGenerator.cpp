/*
 * Turns user requests and delayed checks of the other side's remarks into streamed answers in the
 * live state. Requests meet in generate, which closes the running generation, builds the prompt,
 * checks the engine unless it is already verified, and streams the reply. Automatic checks share
 * one timer slot and consider remarks ending after both the answered and the dismissed mark. A
 * remark that does not look like a question starts a confirming attempt, which stays hidden until
 * its reply proves to be an answer. Timer and engine callbacks carry their slot's token and return
 * when it is stale.
 */
#include "Live/AnswerGenerator.h"

#include "Live/ErrorText.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Settings/AppSettings.h"
#include "Storage/Database.h"
#include "Text/TextRules.h"
#include "Transcript/QuestionDetector.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <utility>

namespace velmo::core {

namespace {

// The check waits this long again while the other side is still talking.
constexpr double volatileRecheckDelay = 1.5;
constexpr double noQuestionDisplay = 3;
// Remarks older than this before the newest one are not answered automatically.
constexpr double remarksWindow = 45;
constexpr qsizetype remarksConsidered = 6;

// The complete answers of earlier runs, without the session's notes.
QList<AIMessage> restoredAnswers(Database& database, const QString& sessionID) {
    // A failed read gives an empty list, so the session starts without earlier answers. Messages
    // in any status but complete, such as failed ones, are left out too.
    QList<AIMessage> kept;
    auto stored = database.messages(sessionID);
    if (!stored) {
        return kept;
    }
    for (const auto& message : *stored) {
        if (message.status == AIMessageStatus::complete && message.kind != AIMessageKind::summary) {
            kept.append(message);
        }
    }
    return kept;
}

} // namespace

// Members are initialized in the order the class declares them: latestRemarkEnd() reads
// transcript_, and dismissedThrough_ copies answeredThrough_, so both sources must stay declared
// before the marks that use them.
AnswerGenerator::AnswerGenerator(LiveState& state, const TranscriptAssembler& transcript,
                                 const LiveSessionDependencies& dependencies, double autoAnswerDelay,
                                 Events events)
    : state_(state), transcript_(transcript), settings_(dependencies.settings),
      database_(dependencies.database), clock_(dependencies.clock), scheduler_(dependencies.scheduler),
      engineProvider_(dependencies.engineProvider), screenCapturer_(dependencies.screenCapturer),
      autoAnswerDelay_(autoAnswerDelay), events_(std::move(events)), answeredThrough_(latestRemarkEnd()),
      dismissedThrough_(answeredThrough_) {
    const auto answers = restoredAnswers(*database_, state_.session().id);
    state_.setMessages(answers);
    // Three restored answers give index 2; with none, size - 1 would be -1 and is raised to 0.
    state_.setCurrentIndex(std::max<qsizetype>(answers.size() - 1, 0));
    settleAutoAnswer();
}

void AnswerGenerator::toggleAutoAnswer() {
    settings_.setAutoAnswer(!settings_.autoAnswer());
    // Drops whichever wait is pending, be it a check or the end of the "No question" display. An
    // automatic answer already shown keeps streaming.
    autoAnswerTask_.cancel();
    // A confirming attempt that has shown nothing yet must not appear once the user switched off.
    if (!settings_.autoAnswer() && generation_ && generation_->automatic && !generation_->shown) {
        cancel();
    }
    settleAutoAnswer();
}

void AnswerGenerator::scheduleAutoAnswer() {
    if (!settings_.autoAnswer()) {
        return;
    }
    // An attempt that ends without an answer replaces this wait with the "No question" display, so
    // the remark is checked again once the running generation has ended.
    if (state_.isGenerating()) {
        autoRecheckPending_ = true;
    }
    // A running automatic answer keeps its generating status. Otherwise the status becomes
    // checking, which postponeCheck relies on to tell that a wait may be restarted.
    if (state_.autoAnswer() != AutoAnswerStatus::generating) {
        state_.setAutoAnswer(AutoAnswerStatus::checking);
    }
    // Each call replaces the wait before it, so the check runs only once autoAnswerDelay_ has
    // passed since the last call.
    waitForAutoAnswer(autoAnswerDelay_, &AnswerGenerator::evaluateAutoAnswer);
}

void AnswerGenerator::postponeCheck() {
    // The status is also checking while a confirming attempt runs; the call then marks a recheck
    // for when that attempt ends.
    if (state_.autoAnswer() == AutoAnswerStatus::checking) {
        scheduleAutoAnswer();
    }
}

void AnswerGenerator::waitForAutoAnswer(double seconds, void (AnswerGenerator::*then)()) {
    const auto token = autoAnswerTask_.renew();
    autoAnswerTask_.hold(scheduler_.singleShot(seconds, [this, token, then] {
        if (!autoAnswerTask_.isCurrent(token)) {
            return;
        }
        // The slot is released before `then` runs, because evaluateAutoAnswer may start a new wait
        // in the same slot.
        autoAnswerTask_.finish(token);
        (this->*then)();
    }));
}

void AnswerGenerator::settleAutoAnswer() {
    state_.setAutoAnswer(settings_.autoAnswer() ? AutoAnswerStatus::waiting : AutoAnswerStatus::off);
}

// Runs when the wait is over, so the setting and the session's end are tested again. The order
// matters: unfinished speech first, then a running generation, and only then the remarks
// themselves.
void AnswerGenerator::evaluateAutoAnswer() {
    if (!settings_.autoAnswer() || state_.hasEnded()) {
        return;
    }
    // Text the other side has not finished is not among the segments judged below, so a check now
    // could miss the end of a question. The check comes back after volatileRecheckDelay.
    if (const auto unfinished = transcript_.volatileText(Speaker::them);
        unfinished && !unfinished->isEmpty()) {
        waitForAutoAnswer(volatileRecheckDelay, &AnswerGenerator::evaluateAutoAnswer);
        return;
    }
    // Calling generate here would drop the running answer. The flag makes complete,
    // finishWithoutAnswer or an outside cancellation schedule a new check instead.
    if (state_.isGenerating()) {
        autoRecheckPending_ = true;
        return;
    }
    const auto remarks = unansweredRemarks();
    if (!remarks) {
        settleAutoAnswer();
        return;
    }
    // Nothing but filler was said, so no engine is asked. Moving the dismissed mark keeps the same
    // remarks from being judged again.
    if (!remarks->substance) {
        dismissedThrough_ = remarks->through;
        markNoQuestion();
        return;
    }
    // The local detector decides how the reply is treated: a likely question is presented at once,
    // anything else is sent with confirmFirst and stays hidden until the engine's reply settles
    // it.
    const bool question = QuestionDetector::looksLikeQuestion(*remarks->substance);
    if (question) {
        state_.setAutoAnswer(AutoAnswerStatus::questionDetected);
    }
    generate({.kind = AIMessageKind::answer,
              .mode = PromptBuilder::AutoAnswer{*remarks->substance, !question},
              .automatic = true,
              .confirmFirst = !question,
              .covers = remarks->through});
}

std::optional<AnswerGenerator::Remarks> AnswerGenerator::unansweredRemarks() const {
    const auto& segments = transcript_.segments();
    const auto latest = latestRemarkEnd();
    if (!latest) {
        return std::nullopt;
    }
    // The later mark decides, and a missing one counts as minus infinity. With answers through 40
    // and dismissals through 52 the cutoff is 52, so a remark ending at 50 is not taken again.
    const double cutoff = std::max(answeredThrough_.value_or(-std::numeric_limits<double>::infinity()),
                                   dismissedThrough_.value_or(-std::numeric_limits<double>::infinity()));
    // Walked from the newest, since only the last few count.
    QList<const TranscriptSegment*> selected;
    // With the newest remark ending at 100 and a cutoff of 52, one ending at 55 is still inside
    // the 45 second window and one ending at 54 is not. Prepending puts the chosen remarks back in
    // transcript order for the joined text.
    for (auto it = segments.crbegin(); it != segments.crend() && selected.size() < remarksConsidered; ++it) {
        if (it->speaker == Speaker::them && it->endedAt > cutoff && *latest - it->endedAt <= remarksWindow) {
            selected.prepend(&*it);
        }
    }
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    QStringList reductions;
    for (const auto* segment : selected) {
        if (auto reduced = QuestionDetector::substance(segment->text)) {
            reductions.append(*reduced);
        }
    }
    const QString joined = reductions.join(QLatin1Char(' '));
    // `through` is the newest end, not just that of a remark with substance. Remarks skipped for
    // their age or by the limit of six therefore fall behind the mark as well and do not return in
    // the next check.
    return Remarks{joined.isEmpty() ? std::nullopt : std::optional<QString>(joined), *latest};
}

void AnswerGenerator::markNoQuestion() {
    if (!settings_.autoAnswer()) {
        settleAutoAnswer();
        return;
    }
    // The display uses the same slot as the checks and so replaces a pending one. That is why a
    // check due during a generation is remembered in autoRecheckPending_.
    state_.setAutoAnswer(AutoAnswerStatus::noQuestion);
    waitForAutoAnswer(noQuestionDisplay, &AnswerGenerator::settleAutoAnswer);
}

void AnswerGenerator::recheckIfPending() {
    // The flag is cleared as it is read, so one skipped check leads to one new wait. The recheck
    // waits the full autoAnswerDelay_ before it looks at the remarks.
    if (std::exchange(autoRecheckPending_, false)) {
        scheduleAutoAnswer();
    }
}

void AnswerGenerator::keepCovered(const TranscriptSegment& remark) {
    const auto extend = [&remark](std::optional<double>& mark) {
        // Only a mark inside the remark moves. For a remark now running from 10 to 18, a mark at
        // 14 becomes 18, while a mark at 9 stays, since it never covered the remark, and one at 18
        // or later already reaches its end.
        if (mark && *mark >= remark.startedAt && *mark < remark.endedAt) {
            mark = remark.endedAt;
        }
    };
    extend(answeredThrough_);
    extend(dismissedThrough_);
    // An answer still confirming covers the remark as it is now, not as it was when asked for.
    if (generation_) {
        extend(generation_->covers);
    }
}

void AnswerGenerator::reopen(const TranscriptSegment& remark) {
    // Remarks behind the answered mark stay closed even when corrected; only the dismissed mark
    // can be taken back.
    if (state_.hasEnded() || !settings_.autoAnswer() ||
        (answeredThrough_ && remark.endedAt <= *answeredThrough_)) {
        return;
    }
    if (dismissedThrough_ && *dismissedThrough_ >= remark.endedAt) {
        // unansweredRemarks wants an end strictly after the cutoff, so the mark goes just below
        // it: a remark ending at 30 under a mark of 34 moves the mark to 29.999. Dismissed remarks
        // that end between 30 and 34 open again with it.
        dismissedThrough_ = remark.endedAt - 0.001;
    }
    scheduleAutoAnswer();
}

void AnswerGenerator::transcriptCleared() {
    autoAnswerTask_.cancel();
    settleAutoAnswer();
}

void AnswerGenerator::stop() {
    cancel();
    autoAnswerTask_.cancel();
}

// Compares all ends instead of taking the last segment, so the result does not depend on the
// segments being sorted by end. Nothing is returned when the other side has no segment.
std::optional<double> AnswerGenerator::latestRemarkEnd() const {
    std::optional<double> latest;
    for (const auto& segment : transcript_.segments()) {
        if (segment.speaker == Speaker::them && (!latest || segment.endedAt > *latest)) {
            latest = segment.endedAt;
        }
    }
    return latest;
}

void AnswerGenerator::requestAnswer() {
    // Covering the latest remark means that, once this answer is shown, the automatic check does
    // not answer the same remarks a second time.
    generate(
        {.kind = AIMessageKind::answer, .mode = PromptBuilder::AnswerLatest{}, .covers = latestRemarkEnd()});
}

void AnswerGenerator::requestAnotherAngle(const std::optional<QString>& shownAnswer) {
    generate({.kind = AIMessageKind::followUp,
              .mode = PromptBuilder::AnotherAngle{shownAnswer},
              .covers = latestRemarkEnd()});
}

void AnswerGenerator::requestScreenAnswer() {
    if (!screenCapturer_) {
        events_.notice(QStringLiteral("Screen capture is not available"));
        return;
    }
    // The engine, the image setting and the covered end are read when the screenshot arrives, not
    // when it was asked for. The prompt is told about an image exactly when one is attached.
    captureScreen([this](const CapturedScreen& screen) {
        const bool attachImage = sendsImageTo(engine());
        generate({.kind = AIMessageKind::screen,
                  .mode = PromptBuilder::Screen{screen.recognizedText, attachImage},
                  .image = attachImage ? std::optional<QByteArray>(screen.jpeg) : std::nullopt,
                  .covers = latestRemarkEnd()});
    });
}

void AnswerGenerator::captureScreen(std::function<void(CapturedScreen)> done) {
    // Captures can overlap, so each keeps its handle under an id of its own.
    const auto id = nextScreenCapture_++;
    state_.setIsCapturingScreen(true);
    auto capture =
        screenCapturer_->capture([this, id, done = std::move(done)](ScreenCapturing::Result result) {
            // The capturer may still be inside this report: its handle is dropped on the next turn.
            auto handle = std::make_shared<Timer>(std::move(screenCaptures_.at(id)));
            screenCaptures_.erase(id);
            // The posted task does nothing but own the handle, which is thereby released after
            // this callback has returned.
            scheduler_.post([handle] {});
            if (result) {
                done(std::move(*result));
            } else {
                events_.notice(QStringLiteral("Failed to capture screenshot: ") + errorText(result.error()));
            }
            // Another capture may still be under way.
            state_.setIsCapturingScreen(!screenCaptures_.empty());
        });
    screenCaptures_.emplace(id, std::move(capture));
}

// The generation is dropped first, so that late reports are stale by the time its message is
// closed. A "No question" display is left to end by its own timer.
void AnswerGenerator::cancel() {
    dropGeneration();
    closeStreamingMessages();
    state_.setIsGenerating(false);
    if (state_.autoAnswer() == AutoAnswerStatus::generating ||
        state_.autoAnswer() == AutoAnswerStatus::checking) {
        settleAutoAnswer();
    }
}

void AnswerGenerator::clearAnswers() {
    // Stops the stream before the list is emptied. The marks stay, so clearing the answers does
    // not make their remarks unanswered again.
    cancel();
    for (const auto& message : state_.messages()) {
        events_.remove(message.id);
    }
    state_.setMessages({});
    state_.setCurrentIndex(0);
    state_.setHasUnseenAnswer(false);
}

std::shared_ptr<AnswerEngine> AnswerGenerator::engine() const {
    return engineProvider_ ? engineProvider_() : nullptr;
}

bool AnswerGenerator::sendsImageTo(const std::shared_ptr<AnswerEngine>& engine) const {
    return engine && engine->acceptsImages() && settings_.sendScreenshotImage();
}

void AnswerGenerator::generate(const GenerationRequest& request) {
    // An ended session asks nothing more: a request pressed during the end, or a screenshot
    // finishing after it, would store an answer after the session was closed.
    if (state_.hasEnded()) {
        return;
    }
    dropGeneration();
    closeStreamingMessages();
    const auto status = state_.autoAnswer();
    // A user's request takes over the status, but a pending wait is not cancelled. If it fires
    // while this generation runs, evaluateAutoAnswer sets autoRecheckPending_ and the check
    // follows later.
    if (!request.automatic &&
        (status == AutoAnswerStatus::checking || status == AutoAnswerStatus::generating)) {
        settleAutoAnswer();
    }
    auto engine = this->engine();
    if (!engine) {
        // Nothing can answer; what ran before is closed like a cancel.
        cancel();
        // Needed besides cancel, which leaves questionDetected alone; evaluateAutoAnswer sets that
        // status just before its request arrives here.
        settleAutoAnswer();
        return;
    }
    generation_ = prepare(request, std::move(engine));
    state_.setIsGenerating(true);
    if (request.automatic) {
        state_.setAutoAnswer(request.confirmFirst ? AutoAnswerStatus::checking
                                                  : AutoAnswerStatus::generating);
    }
    // A confirming attempt has no message in the state yet; confirm presents it once the reply
    // proves to be an answer.
    if (!request.confirmFirst) {
        present(generation_->message, request.automatic, request.covers);
    }
    // begin and the engine's callbacks read generation_, so it has to be set before they start.
    begin(generationTask_.renew());
}

std::shared_ptr<AnswerGenerator::Generation>
AnswerGenerator::prepare(const GenerationRequest& request, std::shared_ptr<AnswerEngine> engine) const {
    const auto output = PromptBuilder::build(state_.session(), state_.turns(), request.mode,
                                             engine->contextTokenLimit(), request.image);
    auto generation = std::make_shared<Generation>();
    generation->request = output.request;
    // The message starts as streaming, the status by which closeStreamingMessages finds an answer
    // that was cut off.
    generation->message = AIMessage{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                    state_.session().id,
                                    request.kind,
                                    output.question,
                                    QString(),
                                    AIMessageStatus::streaming,
                                    engine->name(),
                                    std::nullopt,
                                    clock_.now()};
    // The pointer is moved only now, after the token limit and the name have been read through it.
    generation->engine = std::move(engine);
    generation->automatic = request.automatic;
    generation->shown = !request.confirmFirst;
    generation->covers = request.covers;
    return generation;
}

void AnswerGenerator::begin(GenerationToken token) {
    // Holds the name of the engine last found ready. The same name skips the availability check;
    // another engine, or a failure since then, leads to a new one.
    if (verifiedEngine_ == generation_->engine->name()) {
        streamGeneration(token);
        return;
    }
    generationTask_.hold(
        GenerationTask(generation_->engine->availability([this, token](EngineAvailability availability) {
            if (!generationTask_.isCurrent(token)) {
                return;
            }
            if (!availability.isReady()) {
                failGeneration(AnswerEngineError::unavailable(availability.reason()));
                return;
            }
            verifiedEngine_ = generation_->engine->name();
            streamGeneration(token);
        })));
}

void AnswerGenerator::streamGeneration(GenerationToken token) {
    AnswerStream::Handlers handlers;
    handlers.onPiece = [this, token](const QString& piece) { receivePiece(token, piece); };
    handlers.onEnd = [this, token](const AnswerStream::End& end) { endGeneration(token, end); };
    // Uses the token the availability check had, so replacing the generation silences both stages.
    generationTask_.hold(
        GenerationTask(generation_->engine->streamAnswer(generation_->request, std::move(handlers))));
}

void AnswerGenerator::receivePiece(GenerationToken token, const QString& piece) {
    if (!generationTask_.isCurrent(token)) {
        return;
    }
    // Kept here: ending the attempt while confirming drops the generator's hold on it.
    const auto held = generation_;
    // The text is gathered twice: here for the verdict and the test for an empty reply, and in the
    // state's message for display and storage. While an attempt is hidden only this copy grows.
    held->message.content += piece;
    if (!held->shown) {
        confirm(*held);
        return;
    }
    if (const auto index = indexOfMessage(held->message.id); index >= 0) {
        state_.appendMessageContent(index, piece);
        saveProgressSoon();
    }
}

void AnswerGenerator::saveProgressSoon() {
    // Pieces do not restart a running timer, or a steady stream would put the save off again and
    // again. Pieces at 0, 0.3 and 0.9 seconds share the save at 1.0; one at 1.2 leads to the next
    // at 2.2.
    if (progressSavePending_) {
        return;
    }
    progressSavePending_ = true;
    const auto token = progressSave_.renew();
    progressSave_.hold(scheduler_.singleShot(progressSaveInterval, [this, token] {
        if (!progressSave_.isCurrent(token)) {
            return;
        }
        progressSave_.finish(token);
        progressSavePending_ = false;
        if (!generation_) {
            return;
        }
        if (const auto index = indexOfMessage(generation_->message.id); index >= 0) {
            // Stored with the status it has now, still streaming. complete or
            // closeStreamingMessages saves it again with its final status.
            events_.save(state_.messages().at(index));
        }
    }));
}

void AnswerGenerator::confirm(Generation& generation) {
    // The verdict is taken on the whole reply so far, since a marker may arrive split over several
    // pieces.
    switch (PromptBuilder::noQuestionVerdict(generation.message.content)) {
    case PromptBuilder::NoQuestionVerdict::noQuestion:
        // Ends the attempt without waiting for the rest of the stream, and dismisses the remarks
        // it covered.
        finishWithoutAnswer(std::nullopt, generation.covers);
        break;
    case PromptBuilder::NoQuestionVerdict::undecided:
        break;
    case PromptBuilder::NoQuestionVerdict::answer:
        generation.shown = true;
        // The message already contains the pieces received while hidden, so they appear together;
        // later pieces are appended through the state.
        present(generation.message, generation.automatic, generation.covers);
        break;
    }
}

void AnswerGenerator::endGeneration(GenerationToken token, const AnswerStream::End& end) {
    if (!generationTask_.isCurrent(token)) {
        return;
    }
    // This copy keeps the generation alive while the calls below reset generation_.
    const auto generation = generation_;
    switch (end.kind) {
    case AnswerStream::End::Kind::completed:
        if (!generation->shown) {
            // A reply that ends while still undecided counts as no question.
            finishWithoutAnswer(std::nullopt, generation->covers);
        } else if (generation->message.content.isEmpty()) {
            complete(generation->message.id, AIMessageStatus::failed,
                     AnswerEngineError::emptyResponse().description());
        } else {
            complete(generation->message.id, AIMessageStatus::complete, std::nullopt);
        }
        break;
    case AnswerStream::End::Kind::failed:
        failGeneration(end.error.value_or(AnswerEngineError::emptyResponse()));
        break;
    case AnswerStream::End::Kind::cancelled:
        // Stopped by something other than this session before the reply was whole: closed as if
        // the user had stopped it, and the engine is checked again before the next request.
        verifiedEngine_.reset();
        cancel();
        // cancel does not start a skipped check itself, so it is done here.
        recheckIfPending();
        break;
    }
}

void AnswerGenerator::failGeneration(const AnswerEngineError& error) {
    verifiedEngine_.reset();
    if (generation_->shown) {
        // Copied because complete drops the generation that holds the id.
        const auto id = generation_->message.id;
        complete(id, AIMessageStatus::failed, errorText(error));
    } else {
        // Without a covered end the remarks are not dismissed: the engine failed before judging
        // them, so a later check can take them up again.
        finishWithoutAnswer(errorText(error), std::nullopt);
    }
}

void AnswerGenerator::present(const AIMessage& message, bool automatic, std::optional<double> covers) {
    const auto& messages = state_.messages();
    // Read before the append changes the size. With three messages, index 2 follows the new
    // answer, while index 1 stays put for an automatic one and sets the unseen flag.
    const bool atNewest = messages.isEmpty() || state_.currentIndex() >= messages.size() - 1;
    state_.appendMessage(message);
    if (automatic && !atNewest) {
        // The panel stays with the answer the user is reading.
        state_.setHasUnseenAnswer(true);
    } else {
        state_.setCurrentIndex(state_.messages().size() - 1);
        state_.setHasUnseenAnswer(false);
    }
    state_.setIsHidden(false);
    if (automatic) {
        // Moves a confirmed attempt on from checking, the status generate gave it.
        state_.setAutoAnswer(AutoAnswerStatus::generating);
    }
    // The mark moves when the answer appears, not when it completes, so an answer that later fails
    // or is stopped still covers its remarks. An older end does not pull the mark back.
    if (covers && (!answeredThrough_ || *covers > *answeredThrough_)) {
        answeredThrough_ = covers;
    }
}

void AnswerGenerator::complete(const QString& messageID, AIMessageStatus status,
                               const std::optional<QString>& error) {
    if (const auto index = indexOfMessage(messageID); index >= 0) {
        auto message = state_.messages().at(index);
        message.status = status;
        message.errorText = error;
        // A failed answer keeps the text it had, stored with its error; one without text is not
        // stored, and none of it was stored while it streamed.
        if (status == AIMessageStatus::complete || !message.content.isEmpty()) {
            events_.save(message);
        }
        state_.replaceMessage(index, message);
    }
    state_.setIsGenerating(false);
    dropGeneration();
    // A checking status stays, since a new remark may have started a wait while a user's answer
    // was streaming.
    if (state_.autoAnswer() == AutoAnswerStatus::generating) {
        settleAutoAnswer();
    }
    recheckIfPending();
}

void AnswerGenerator::finishWithoutAnswer(const std::optional<QString>& error, std::optional<double> covers) {
    state_.setIsGenerating(false);
    dropGeneration();
    if (covers && (!dismissedThrough_ || *covers > *dismissedThrough_)) {
        dismissedThrough_ = covers;
    }
    if (error) {
        events_.notice(QStringLiteral("Auto Answer: ") + *error);
    }
    markNoQuestion();
    // Must follow markNoQuestion: both use the same timer slot, and in the other order the display
    // would replace the new check.
    recheckIfPending();
}

void AnswerGenerator::dropGeneration() {
    // The handles go before generation_ is reset, so the engine is still held while its stream is
    // released.
    generationTask_.cancel();
    progressSave_.cancel();
    // The cancelled timer can no longer clear the flag. Left set, it would make saveProgressSoon
    // return early for the next generation.
    progressSavePending_ = false;
    generation_.reset();
}

void AnswerGenerator::closeStreamingMessages() {
    // From the newest, so that a removal leaves the indices still to visit as they were.
    for (qsizetype index = state_.messages().size() - 1; index >= 0; --index) {
        if (state_.messages().at(index).status != AIMessageStatus::streaming) {
            continue;
        }
        auto message = state_.messages().at(index);
        if (message.content.isEmpty()) {
            // The last valid index once the message is gone: three messages give 1, and a single
            // one gives -1, raised to 0. The current index is lowered before the removal so that
            // it does not point past the end.
            const qsizetype last = std::max<qsizetype>(state_.messages().size() - 2, 0);
            state_.setCurrentIndex(std::min(state_.currentIndex(), last));
            state_.removeMessage(index);
            continue;
        }
        message.status = AIMessageStatus::complete;
        events_.save(message);
        state_.replaceMessage(index, message);
    }
}

qsizetype AnswerGenerator::indexOfMessage(const QString& id) const {
    const auto& messages = state_.messages();
    const auto it = std::find_if(messages.begin(), messages.end(),
                                 [&id](const AIMessage& message) { return message.id == id; });
    // Callers test for -1, since the message may have left the list while its generation was
    // running.
    return it == messages.end() ? -1 : qsizetype(it - messages.begin());
}

void AnswerGenerator::attachScreenToChat() {
    if (!screenCapturer_) {
        events_.notice(QStringLiteral("Screen capture is not available"));
        return;
    }
    const auto limitNotice = QStringLiteral("You can attach at most %1 screenshots").arg(maxAttachedScreens);
    if (state_.attachedScreens().size() >= maxAttachedScreens) {
        events_.notice(limitNotice);
        return;
    }
    state_.setIsChatOpen(true);
    captureScreen([this, limitNotice](const CapturedScreen& screen) {
        // Captures started together may have filled the list meanwhile.
        if (state_.attachedScreens().size() >= maxAttachedScreens) {
            events_.notice(limitNotice);
            return;
        }
        auto screens = state_.attachedScreens();
        screens.append(screen);
        state_.setAttachedScreens(screens);
    });
}

void AnswerGenerator::removeAttachedScreen(const QUuid& id) {
    auto screens = state_.attachedScreens();
    screens.removeIf([&](const CapturedScreen& screen) { return screen.id == id; });
    state_.setAttachedScreens(screens);
}

void AnswerGenerator::sendChat() {
    const auto& screens = state_.attachedScreens();
    QString question = text::trimmed(state_.chatDraft());
    // A blank draft sends nothing on its own; with screenshots attached, a fixed question takes
    // its place.
    if (question.isEmpty()) {
        if (screens.isEmpty()) {
            return;
        }
        question = QStringLiteral("Help me with what is on screen.");
    }
    QStringList texts;
    for (const auto& screen : screens) {
        if (!screen.recognizedText.isEmpty()) {
            texts.append(screen.recognizedText);
        }
    }
    std::optional<QByteArray> image;
    if (sendsImageTo(engine()) && !screens.isEmpty()) {
        // Only the screenshot added last goes along as an image; the others reach the engine
        // through their recognized text.
        image = screens.last().jpeg;
    }
    const PromptBuilder::Chat mode{question, texts.join(QStringLiteral("\n\n---\n\n"))};
    // Cleared only after the question, texts and image have been copied, because `screens` may
    // refer to the very list emptied here.
    state_.setChatDraft(QString());
    state_.setAttachedScreens({});
    // No covered end is given, so a chat answer leaves the answered mark where it is and the other
    // side's remarks stay open.
    generate({.kind = AIMessageKind::chat, .mode = mode, .image = image});
}

} // namespace velmo::core
