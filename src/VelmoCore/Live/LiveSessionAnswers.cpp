/*
 * Turns remarks, screenshots and chat drafts into answers of the engine. Requests meet in
 * generate(), which replaces the running generation; the engine's reports then pass through
 * receivePiece() and endGeneration() to complete(), failGeneration() or finishWithoutAnswer().
 * Automatic answers come in through scheduleAutoAnswer() and evaluateAutoAnswer(), which wait for
 * a pause and pick the remarks not yet dealt with. answeredThrough_ and dismissedThrough_ hold how
 * far that has come, and the token of generationTask_ makes reports of a replaced generation do
 * nothing.
 */
#include "Live/LiveSession.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Settings/AppSettings.h"
#include "Storage/Database.h"
#include "Text/TextRules.h"
#include "Transcript/QuestionDetector.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace velmo::core {

namespace {

// The check waits this long again while the other side is still talking.
constexpr double volatileRecheckDelay = 1.5;
// In seconds; after it the status goes back to waiting.
constexpr double noQuestionDisplay = 3;
// Remarks older than this before the newest one are not answered automatically.
constexpr double remarksWindow = 45;
// Counts the remarks that are picked, not the segments looked at.
constexpr qsizetype remarksConsidered = 6;

} // namespace

// What the running generation needs between the engine's reports.
struct LiveSession::Generation {
    // Shared, so the engine stays alive for this generation even if the provider hands out another
    // one meanwhile.
    std::shared_ptr<AnswerEngine> engine;
    // Kept because streaming may begin only after the engine has reported that it is available.
    AnswerRequest request;
    // Collects the reply. Once shown, the state's list holds a copy of its own, which
    // receivePiece() brings up to date.
    AIMessage message;
    bool automatic = false;
    // False while a confirming attempt has not yet shown that it is an answer.
    bool shown = false;
    // End time of the newest remark this generation deals with. It moves answeredThrough_ when the
    // answer appears, or dismissedThrough_ when there was no question; chat leaves it empty.
    std::optional<double> covers;
};

void LiveSession::toggleAutoAnswer() {
    // Changed first, because the steps below read the preference again.
    settings_.setAutoAnswer(!settings_.autoAnswer());
    autoAnswerTask_.cancel();
    // A confirming attempt that has shown nothing yet must not appear once the user switched off.
    if (!settings_.autoAnswer() && generation_ && generation_->automatic && !generation_->shown) {
        cancelGeneration();
    }
    settleAutoAnswer();
}

// A further call restarts the delay, so the check runs once no new call has come for
// autoAnswerDelay_.
void LiveSession::scheduleAutoAnswer() {
    if (!settings_.autoAnswer()) {
        return;
    }
    // An attempt that ends without an answer replaces this wait with the "No question" display, so
    // the remark is checked again once the running generation has ended.
    if (state_->isGenerating()) {
        autoRecheckPending_ = true;
    }
    // A visible automatic answer keeps its status; the check is prepared behind it.
    if (state_->autoAnswer() != AutoAnswerStatus::generating) {
        state_->setAutoAnswer(AutoAnswerStatus::checking);
    }
    waitForAutoAnswer(autoAnswerDelay_, &LiveSession::evaluateAutoAnswer);
}

// The check, its repetition and the "no question" display share one slot, so starting one of these
// waits replaces the one before.
void LiveSession::waitForAutoAnswer(double seconds, void (LiveSession::*then)()) {
    const auto token = autoAnswerTask_.renew();
    autoAnswerTask_.hold(scheduler_.singleShot(seconds, [this, token, then] {
        if (!autoAnswerTask_.isCurrent(token)) {
            return;
        }
        // Released before the step runs, because the step may begin a wait of its own in the same
        // slot.
        autoAnswerTask_.finish(token);
        (this->*then)();
    }));
}

void LiveSession::settleAutoAnswer() {
    state_->setAutoAnswer(settings_.autoAnswer() ? AutoAnswerStatus::waiting : AutoAnswerStatus::off);
}

void LiveSession::evaluateAutoAnswer() {
    // Asked again here, since the preference or the session may have changed during the wait.
    if (!settings_.autoAnswer() || state_->hasEnded()) {
        return;
    }
    if (const auto unfinished = assembler_.volatileText(Speaker::them);
        unfinished && !unfinished->isEmpty()) {
        waitForAutoAnswer(volatileRecheckDelay, &LiveSession::evaluateAutoAnswer);
        return;
    }
    if (state_->isGenerating()) {
        // The running generation is left alone. Its end finds this flag and schedules the check
        // again.
        autoRecheckPending_ = true;
        return;
    }
    const auto remarks = unansweredRemarks();
    if (!remarks) {
        settleAutoAnswer();
        return;
    }
    // There were new remarks, but none with substance. They are dismissed up to the newest without
    // asking the engine, so the next check does not pick them again.
    if (!remarks->substance) {
        dismissedThrough_ = remarks->through;
        markNoQuestion();
        return;
    }
    const bool question = QuestionDetector::looksLikeQuestion(*remarks->substance);
    if (question) {
        state_->setAutoAnswer(AutoAnswerStatus::questionDetected);
    }
    // What looks like a question is shown from the start. Anything else is sent as a confirming
    // attempt, which stays invisible until its text proves to be an answer.
    generate(AIMessageKind::answer, PromptBuilder::AutoAnswer{*remarks->substance, !question}, std::nullopt,
             true, !question, remarks->through);
}

// Gives the other side's remarks that are neither answered nor dismissed, or nothing when there
// are none. With marks at 100 and remarks ending at 90, 110, 150 and 160, the first is covered and
// the second lies 50 s before the newest, beyond the window of 45, so the last two are used.
std::optional<LiveSession::Remarks> LiveSession::unansweredRemarks() const {
    const auto& segments = assembler_.segments();
    const auto latest = latestRemarkEnd();
    if (!latest) {
        return std::nullopt;
    }
    // The later mark counts. A missing one is minus infinity and excludes nothing.
    const double cutoff = std::max(answeredThrough_.value_or(-std::numeric_limits<double>::infinity()),
                                   dismissedThrough_.value_or(-std::numeric_limits<double>::infinity()));
    // Walked from the newest, since only the last few count.
    QList<const TranscriptSegment*> selected;
    for (auto it = segments.crbegin(); it != segments.crend() && selected.size() < remarksConsidered; ++it) {
        if (it->speaker == Speaker::them && it->endedAt > cutoff && *latest - it->endedAt <= remarksWindow) {
            // Prepending restores the spoken order after the walk backwards.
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
    // An empty substance tells the caller that remarks exist but hold nothing to answer. The end
    // time is that of the newest remark, so it covers the older ones that were left out too.
    return Remarks{joined.isEmpty() ? std::nullopt : std::optional<QString>(joined), *latest};
}

void LiveSession::markNoQuestion() {
    // The preference may have been switched off while the attempt was running; the display is
    // skipped then.
    if (!settings_.autoAnswer()) {
        settleAutoAnswer();
        return;
    }
    state_->setAutoAnswer(AutoAnswerStatus::noQuestion);
    waitForAutoAnswer(noQuestionDisplay, &LiveSession::settleAutoAnswer);
}

// Keeps a remark covered when its end moves later. With a mark at 12, a remark from 10 that now
// ends at 14 moves the mark to 14; otherwise the check would take it for a new one. A mark at 9
// lies before the remark and stays.
void LiveSession::keepCovered(const TranscriptSegment& remark) {
    const auto extend = [&remark](std::optional<double>& mark) {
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

// Looks for the greatest end time and not the last segment, so it does not depend on the order of
// the ends.
std::optional<double> LiveSession::latestRemarkEnd() const {
    std::optional<double> latest;
    for (const auto& segment : assembler_.segments()) {
        if (segment.speaker == Speaker::them && (!latest || segment.endedAt > *latest)) {
            latest = segment.endedAt;
        }
    }
    return latest;
}

void LiveSession::requestAnswer() {
    // Covers what the other side has said so far, so the automatic check does not answer the same
    // remarks again.
    generate(AIMessageKind::answer, PromptBuilder::AnswerLatest{}, std::nullopt, false, false,
             latestRemarkEnd());
}

void LiveSession::requestAnotherAngle() {
    const auto shown = currentMessage();
    generate(AIMessageKind::followUp,
             PromptBuilder::AnotherAngle{shown ? std::optional<QString>(shown->content) : std::nullopt},
             std::nullopt, false, false, latestRemarkEnd());
}

void LiveSession::requestScreenAnswer() {
    if (!screenCapturer_) {
        show(QStringLiteral("Screen capture is not available"));
        return;
    }
    captureScreen([this](const CapturedScreen& screen) {
        // The engine is looked up once the screenshot is there, since it may have changed during
        // the capture. The recognised text goes into the prompt either way; the image is added if
        // the engine takes images and the preference allows it.
        const auto engine = engineProvider_ ? engineProvider_() : nullptr;
        const bool attachImage = engine && engine->acceptsImages() && settings_.sendScreenshotImage();
        generate(AIMessageKind::screen, PromptBuilder::Screen{screen.recognizedText, attachImage},
                 attachImage ? std::optional<QByteArray>(screen.jpeg) : std::nullopt, false, false,
                 latestRemarkEnd());
    });
}

// Several captures may run at once, each under its own id. done runs on success alone; a failure
// ends in a notice.
void LiveSession::captureScreen(std::function<void(CapturedScreen)> done) {
    const auto id = nextScreenCapture_++;
    state_->setIsCapturingScreen(true);
    auto capture =
        screenCapturer_->capture([this, id, done = std::move(done)](ScreenCapturing::Result result) {
            // The capturer may still be inside this report: its handle is dropped on the next turn.
            auto handle = std::make_shared<Timer>(std::move(screenCaptures_.at(id)));
            // Removed before done runs, so that the flag set at the end counts just the captures
            // still out.
            screenCaptures_.erase(id);
            scheduler_.post([handle] {});
            if (result) {
                done(std::move(*result));
            } else {
                show(QStringLiteral("Failed to capture screenshot: ") + describe(result.error()));
            }
            // Another capture may still be under way.
            state_->setIsCapturingScreen(!screenCaptures_.empty());
        });
    // The handle is stored after capture() has returned. The report must not come before that,
    // because it looks the id up with at(), which throws for a missing one.
    screenCaptures_.emplace(id, std::move(capture));
}

void LiveSession::cancelGeneration() {
    // Cancelled first, so that a late piece cannot reach a message that is being closed.
    generationTask_.cancel();
    generation_.reset();
    closeStreamingMessages();
    state_->setIsGenerating(false);
    // Other states, such as a "no question" display, run out by themselves.
    if (state_->autoAnswer() == AutoAnswerStatus::generating ||
        state_->autoAnswer() == AutoAnswerStatus::checking) {
        settleAutoAnswer();
    }
}

void LiveSession::clearAnswers() {
    // Ends the running generation first, so that no piece arrives for a message already removed.
    // The marks of answered remarks stay, so old remarks are not answered again.
    cancelGeneration();
    for (const auto& message : state_->messages()) {
        noteStored(database_->deleteMessage(message.id));
    }
    state_->setMessages({});
    state_->setCurrentIndex(0);
    state_->setHasUnseenAnswer(false);
}

// Starts one generation in place of the running one. confirmFirst holds the message back until the
// reply proves to be an answer; covers is the end time of the remarks it deals with.
void LiveSession::generate(AIMessageKind kind, const PromptBuilder::Mode& mode,
                           const std::optional<QByteArray>& image, bool automatic, bool confirmFirst,
                           std::optional<double> covers) {
    // An ended session asks nothing more: a request pressed during the end, or a screenshot
    // finishing after it, would store an answer after the session was closed.
    if (state_->hasEnded()) {
        return;
    }
    // The old generation is closed before the new message is added; closeStreamingMessages() would
    // otherwise close the new one as well.
    generationTask_.cancel();
    generation_.reset();
    closeStreamingMessages();
    const auto status = state_->autoAnswer();
    // A request by the user takes the place of an automatic attempt, whose status would otherwise
    // stay on display.
    if (!automatic && (status == AutoAnswerStatus::checking || status == AutoAnswerStatus::generating)) {
        settleAutoAnswer();
    }
    auto engine = engineProvider_ ? engineProvider_() : nullptr;
    if (!engine) {
        // Nothing can answer; what ran before is closed like a cancel.
        cancelGeneration();
        settleAutoAnswer();
        return;
    }
    const auto output =
        PromptBuilder::build(state_->session(), state_->turns(), mode, engine->contextTokenLimit(), image);

    auto generation = std::make_shared<Generation>();
    generation->engine = std::move(engine);
    generation->request = output.request;
    generation->message = AIMessage{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                    state_->session().id,
                                    kind,
                                    output.question,
                                    QString(),
                                    AIMessageStatus::streaming,
                                    generation->engine->name(),
                                    std::nullopt,
                                    clock_.now()};
    generation->automatic = automatic;
    generation->shown = !confirmFirst;
    generation->covers = covers;
    // Set before the engine is asked, because its reports read generation_.
    generation_ = generation;
    state_->setIsGenerating(true);
    if (automatic) {
        state_->setAutoAnswer(confirmFirst ? AutoAnswerStatus::checking : AutoAnswerStatus::generating);
    }
    if (!confirmFirst) {
        present(generation->message, automatic, covers);
    }

    const auto token = generationTask_.renew();
    // An engine that has been found ready is not checked again under the same name until a failure
    // or an outside cancel clears this.
    if (verifiedEngine_ == generation->engine->name()) {
        streamGeneration(token);
        return;
    }
    generationTask_.hold(
        GenerationTask(generation->engine->availability([this, token](EngineAvailability availability) {
            // The check comes before generation_ is touched: after a cancel it is empty or belongs
            // to a newer request.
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

// The stream takes over the slot under the token of the availability check, so one cancel ends
// whichever of the two is running.
void LiveSession::streamGeneration(GenerationToken token) {
    AnswerStream::Handlers handlers;
    handlers.onPiece = [this, token](const QString& piece) { receivePiece(token, piece); };
    handlers.onEnd = [this, token](const AnswerStream::End& end) { endGeneration(token, end); };
    generationTask_.hold(
        GenerationTask(generation_->engine->streamAnswer(generation_->request, std::move(handlers))));
}

void LiveSession::receivePiece(GenerationToken token, const QString& piece) {
    if (!generationTask_.isCurrent(token)) {
        return;
    }
    // Kept here: ending the attempt below drops the session's hold on it.
    const auto held = generation_;
    auto& generation = *held;
    generation.message.content += piece;
    if (generation.shown) {
        // Looked up for each piece, since the position may have changed. A message no longer in
        // the list is skipped.
        if (const auto index = indexOfMessage(generation.message.id); index >= 0) {
            state_->setMessageContent(index, generation.message.content);
        }
        return;
    }
    // The verdict is taken on the whole text so far, because a single piece may be too short to
    // tell. While it is undecided, the next piece is awaited.
    switch (PromptBuilder::noQuestionVerdict(generation.message.content)) {
    case PromptBuilder::NoQuestionVerdict::noQuestion:
        finishWithoutAnswer(std::nullopt, generation.covers);
        break;
    case PromptBuilder::NoQuestionVerdict::undecided:
        break;
    case PromptBuilder::NoQuestionVerdict::answer:
        generation.shown = true;
        // The message appears with the text collected up to now; later pieces take the shown path
        // above.
        present(generation.message, generation.automatic, generation.covers);
        break;
    }
}

void LiveSession::endGeneration(GenerationToken token, const AnswerStream::End& end) {
    if (!generationTask_.isCurrent(token)) {
        return;
    }
    // Held here because complete() resets generation_ while the message id passed to it still
    // belongs to this object.
    const auto generation = generation_;
    switch (end.kind) {
    case AnswerStream::End::Kind::completed:
        // The reply ended before it proved to be an answer, so it counts as "no question" and its
        // remarks are dismissed.
        if (!generation->shown) {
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
        cancelGeneration();
        if (std::exchange(autoRecheckPending_, false)) {
            scheduleAutoAnswer();
        }
        break;
    }
}

// A visible message is marked failed with the error's text; an invisible attempt leaves just a
// notice.
void LiveSession::failGeneration(const AnswerEngineError& error) {
    verifiedEngine_.reset();
    if (generation_->shown) {
        // Copied, because complete() drops the generation that holds it.
        const auto id = generation_->message.id;
        complete(id, AIMessageStatus::failed, describe(error));
    } else {
        // No mark is passed, so the remarks stay open for the next check.
        finishWithoutAnswer(describe(error), std::nullopt);
    }
}

void LiveSession::present(const AIMessage& message, bool automatic, std::optional<double> covers) {
    const auto& messages = state_->messages();
    // Determined before the message is appended. With three messages and index 2 the panel moves
    // on to 3; with index 0 an automatic answer leaves it at 0 and sets the unseen mark.
    const bool atNewest = messages.isEmpty() || state_->currentIndex() >= messages.size() - 1;
    state_->appendMessage(message);
    if (automatic && !atNewest) {
        // The panel stays with the answer the user is reading.
        state_->setHasUnseenAnswer(true);
    } else {
        state_->setCurrentIndex(state_->messages().size() - 1);
        state_->setHasUnseenAnswer(false);
    }
    state_->setIsHidden(false);
    if (automatic) {
        state_->setAutoAnswer(AutoAnswerStatus::generating);
    }
    // The mark only moves forward, and it moves when the answer appears, not when it completes. An
    // answer that fails halfway still counts for its remarks.
    if (covers && (!answeredThrough_ || *covers > *answeredThrough_)) {
        answeredThrough_ = covers;
    }
}

void LiveSession::complete(const QString& messageID, AIMessageStatus status,
                           const std::optional<QString>& error) {
    if (const auto index = indexOfMessage(messageID); index >= 0) {
        auto message = state_->messages().at(index);
        message.status = status;
        message.errorText = error;
        // A failed answer stays in the list but is not stored here.
        if (status == AIMessageStatus::complete) {
            noteStored(database_->saveMessage(message));
        }
        state_->replaceMessage(index, message);
    }
    // Cleared before the recheck below, which would otherwise find a generation running and put
    // itself off again.
    state_->setIsGenerating(false);
    generationTask_.cancel();
    generation_.reset();
    if (state_->autoAnswer() == AutoAnswerStatus::generating) {
        settleAutoAnswer();
    }
    // The flag is taken and cleared in one step, so that one put-off check leads to one new check.
    if (std::exchange(autoRecheckPending_, false)) {
        scheduleAutoAnswer();
    }
}

// Ends an attempt that was never shown, so there is no message to close. With an error the reason
// is told as a notice.
void LiveSession::finishWithoutAnswer(const std::optional<QString>& error, std::optional<double> covers) {
    state_->setIsGenerating(false);
    generationTask_.cancel();
    generation_.reset();
    if (covers && (!dismissedThrough_ || *covers > *dismissedThrough_)) {
        dismissedThrough_ = covers;
    }
    if (error) {
        show(QStringLiteral("Auto Answer: ") + *error);
    }
    markNoQuestion();
    // Comes after markNoQuestion(), whose display wait would otherwise replace the check in the
    // slot they share.
    if (std::exchange(autoRecheckPending_, false)) {
        scheduleAutoAnswer();
    }
}

// Settles messages still streaming: one with text is kept and stored as complete, an empty one is
// removed.
void LiveSession::closeStreamingMessages() {
    // From the newest, so that a removal leaves the indices still to visit as they were.
    for (qsizetype index = state_->messages().size() - 1; index >= 0; --index) {
        if (state_->messages().at(index).status != AIMessageStatus::streaming) {
            continue;
        }
        auto message = state_->messages().at(index);
        if (message.content.isEmpty()) {
            // The last index after the removal, worked out before it. With three messages and the
            // empty one shown at 2, this is 1, and the index moves there first so that it does not
            // point past the end. A single message gives 0.
            const qsizetype last = std::max<qsizetype>(state_->messages().size() - 2, 0);
            state_->setCurrentIndex(std::min(state_->currentIndex(), last));
            state_->removeMessage(index);
            continue;
        }
        message.status = AIMessageStatus::complete;
        noteStored(database_->saveMessage(message));
        state_->replaceMessage(index, message);
    }
}

// Gives -1 when the message is no longer in the list; callers test for that before they use the
// index.
qsizetype LiveSession::indexOfMessage(const QString& id) const {
    const auto& messages = state_->messages();
    const auto it = std::find_if(messages.begin(), messages.end(),
                                 [&id](const AIMessage& message) { return message.id == id; });
    return it == messages.end() ? -1 : qsizetype(it - messages.begin());
}

void LiveSession::attachScreenToChat() {
    if (!screenCapturer_) {
        show(QStringLiteral("Screen capture is not available"));
        return;
    }
    const auto limitNotice = QStringLiteral("You can attach at most %1 screenshots").arg(maxAttachedScreens);
    if (state_->attachedScreens().size() >= maxAttachedScreens) {
        show(limitNotice);
        return;
    }
    // The chat opens before the capture starts and stays open if it fails.
    state_->setIsChatOpen(true);
    captureScreen([this, limitNotice](const CapturedScreen& screen) {
        // Captures started together may have filled the list meanwhile.
        if (state_->attachedScreens().size() >= maxAttachedScreens) {
            show(limitNotice);
            return;
        }
        auto screens = state_->attachedScreens();
        screens.append(screen);
        state_->setAttachedScreens(screens);
    });
}

void LiveSession::removeAttachedScreen(const QUuid& id) {
    auto screens = state_->attachedScreens();
    // An id that is not in the list changes nothing.
    screens.removeIf([&](const CapturedScreen& screen) { return screen.id == id; });
    state_->setAttachedScreens(screens);
}

void LiveSession::sendChat() {
    const auto& screens = state_->attachedScreens();
    QString question = text::trimmed(state_->chatDraft());
    if (question.isEmpty()) {
        if (screens.isEmpty()) {
            return;
        }
        // Screenshots without a draft are sent with this standard question.
        question = QStringLiteral("Help me with what is on screen.");
    }
    // The recognised texts of all screenshots go into the prompt, while at most one image is sent,
    // that of the last screenshot.
    QStringList texts;
    for (const auto& screen : screens) {
        if (!screen.recognizedText.isEmpty()) {
            texts.append(screen.recognizedText);
        }
    }
    const auto engine = engineProvider_ ? engineProvider_() : nullptr;
    std::optional<QByteArray> image;
    if (engine && engine->acceptsImages() && settings_.sendScreenshotImage() && !screens.isEmpty()) {
        image = screens.last().jpeg;
    }
    const PromptBuilder::Chat mode{question, texts.join(QStringLiteral("\n\n---\n\n"))};
    // Emptied after the question, texts and image have been taken from them, and before the
    // request starts.
    state_->setChatDraft(QString());
    state_->setAttachedScreens({});
    // Chat covers no remarks, so the other side's open questions remain for the automatic check.
    generate(AIMessageKind::chat, mode, image, false, false, std::nullopt);
}

} // namespace velmo::core
