/*
 * Runs a session from start() to its end and passes the overlay's answer and practice commands on
 * to answers_ and interviewer_. start() marks the record live, opens the update stream, arms the
 * clock and the heartbeat and then starts the audio sources. end() goes in stages, from the
 * sources through the stream and the open re-transcriptions to finishEnd(), while endNow() stores
 * what it can without waiting. Writes of the session record and of answers go through pending_,
 * and noteStored() decides whether a result becomes a notice.
 */
#include "Live/LiveSession.h"

#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Settings/AppSettings.h"
#include "Storage/Database.h"
#include "Text/TextRules.h"

#include <algorithm>

namespace velmo::core {

namespace {

// In seconds. tick() computes the elapsed time from the clock each time, so a late shot adds no
// drift.
constexpr double clockInterval = 1.0;

TranscriptAssembler resumedAssembler(const Session& session, const QList<TranscriptSegment>& segments,
                                     bool suppressEcho) {
    TranscriptAssembler::Options options;
    options.suppressEcho = suppressEcho;
    return TranscriptAssembler(session.id, options, segments);
}

// A failed read gives an empty list, the same as a session without segments, so construction goes
// on either way.
QList<TranscriptSegment> storedSegments(Database& database, const QString& sessionID) {
    auto stored = database.segments(sessionID);
    if (!stored) {
        return {};
    }
    return QList<TranscriptSegment>(stored->begin(), stored->end());
}

} // namespace

// The parts are built in the order the header declares them: assembler_ reads database_ and
// settings_, and answers_ and interviewer_ take state_ and assembler_. The callbacks use members
// built later, such as pending_, so no part may call one from its own constructor.
LiveSession::LiveSession(Session session, Dependencies dependencies, Timing timing)
    : settings_(dependencies.settings), database_(dependencies.database), clock_(dependencies.clock),
      scheduler_(dependencies.scheduler), refinerProvider_(dependencies.refinerProvider),
      refinementAudio_(dependencies.refinementAudio), audioBackend_(dependencies.audioBackend),
      state_(new LiveState(session, this)),
      assembler_(resumedAssembler(session, storedSegments(*database_, session.id), settings_.suppressEcho())),
      microphone_(scheduler_, clock_,
                  {[this](const AudioSourceState& state) { state_->setMicrophone(state); },
                   [this](float level) { reportLevel(level, Speaker::me); },
                   [this](std::optional<double> fraction) { state_->setModelDownloadProgress(fraction); }}),
      systemAudio_(scheduler_, clock_,
                   {[this](const AudioSourceState& state) { state_->setSystemAudio(state); },
                    [this](float level) { reportLevel(level, Speaker::them); },
                    [this](std::optional<double> fraction) { state_->setModelDownloadProgress(fraction); }}),
      answers_(*state_, assembler_, dependencies, timing.autoAnswerDelay,
               {[this](const QString& notice) { show(notice); },
                [this](const AIMessage& message) { saveMessage(message); },
                [this](const QString& id) { deleteMessage(id); }}),
      interviewer_(
          *state_, assembler_, dependencies, timing,
          {[this](const QString& notice) { show(notice); },
           [this](const QString& line, bool answerable) { return addInterviewerLine(line, answerable); },
           [this](const QString& segmentID, double at) { endInterviewerLine(segmentID, at); }}),
      refinementTasks_(scheduler_) {
    // A resumed transcript reaches the state here, before any start().
    publishTurns();
}

LiveSession::~LiveSession() {
    // Qt would drop the connection itself, but only in the QObject destructor, when assembler_ is
    // already gone. Disconnecting one that was never made does nothing.
    QObject::disconnect(settingsObservation_);
}

// The index is stored without a range check here; currentMessage() checks it when reading.
void LiveSession::setCurrentIndex(qsizetype index) {
    assertMainThread();
    state_->setCurrentIndex(index);
}

void LiveSession::setChatOpen(bool open) {
    assertMainThread();
    state_->setIsChatOpen(open);
}

void LiveSession::setChatDraft(const QString& draft) {
    assertMainThread();
    state_->setChatDraft(draft);
}

void LiveSession::setHidden(bool hidden) {
    assertMainThread();
    state_->setIsHidden(hidden);
}

void LiveSession::setPickingPosition(bool picking) {
    assertMainThread();
    state_->setIsPickingPosition(picking);
}

std::optional<AIMessage> LiveSession::currentMessage() const {
    assertMainThread();
    const auto& messages = state_->messages();
    const auto index = state_->currentIndex();
    // An empty list with index 0 also ends here, since 0 >= 0.
    if (index < 0 || index >= messages.size()) {
        return std::nullopt;
    }
    return messages.at(index);
}

bool LiveSession::isTranscribing() const {
    assertMainThread();
    return state_->microphone().kind() == AudioSourceState::Kind::on ||
           state_->systemAudio().kind() == AudioSourceState::Kind::on;
}

void LiveSession::showPreviousAnswer() {
    assertMainThread();
    if (state_->currentIndex() >= 1) {
        state_->setCurrentIndex(state_->currentIndex() - 1);
    }
}

void LiveSession::showNextAnswer() {
    assertMainThread();
    const auto count = state_->messages().size();
    // With no messages the signed count makes this -1, so index 0 stays where it is. With three
    // messages, a step from 1 to 2 reaches the newest and clears the unseen mark.
    if (state_->currentIndex() < count - 1) {
        state_->setCurrentIndex(state_->currentIndex() + 1);
        if (state_->currentIndex() == count - 1) {
            state_->setHasUnseenAnswer(false);
        }
    }
}

void LiveSession::showLatestAnswer() {
    assertMainThread();
    // An empty list gives index 0, not -1.
    state_->setCurrentIndex(std::max<qsizetype>(state_->messages().size() - 1, 0));
    state_->setHasUnseenAnswer(false);
}

void LiveSession::scrollAnswer(ScrollDirection direction) {
    assertMainThread();
    // The direction is set before the tick, so whoever reacts to the tick reads the new one.
    // Counting up makes a repeated scroll in the same direction a change too.
    scrollDirection_ = direction;
    state_->setScrollTick(state_->scrollTick() + 1);
}

// Together with toggleHidden() this keeps the chat from being open on a hidden overlay: opening
// the chat unhides, hiding closes the chat. Neither is undone by toggling back, and the plain
// setters do not link the two.
void LiveSession::toggleChat() {
    assertMainThread();
    state_->setIsChatOpen(!state_->isChatOpen());
    if (state_->isChatOpen()) {
        state_->setIsHidden(false);
    }
}

void LiveSession::toggleHidden() {
    assertMainThread();
    state_->setIsHidden(!state_->isHidden());
    if (state_->isHidden()) {
        state_->setIsChatOpen(false);
    }
}

void LiveSession::updateSession(const std::function<void(Session&)>& change) {
    assertMainThread();
    // The change works on a copy that is published once. saveSession() reads the record back from
    // the state, so setSession() has to come first.
    Session changed = state_->session();
    change(changed);
    state_->setSession(changed);
    saveSession();
}

void LiveSession::start(bool captureAudio, std::optional<PracticeSetup> practice,
                        std::function<void()> done) {
    assertMainThread();
    // Stays true while an end is still waiting, so a run cannot begin before the previous one has
    // finished.
    if (isStarted_) {
        if (done) {
            done();
        }
        return;
    }
    // Set before the first save, because noteStored() tells no failure while this is false.
    isStarted_ = true;
    storeFailureShown_ = false;
    const bool practiceMode = practice.has_value();
    state_->setHasEnded(false);
    if (practice) {
        interviewer_.begin(std::move(*practice));
    }
    markLive();
    // Created before the sources start, so that it is there for their first result.
    updateStream_ = std::make_unique<SpeechUpdateStream>(
        scheduler_, [this](const SpeechUpdate& update, Speaker speaker, const CaptureRun& run) {
            applyUpdate(update, speaker, run);
        });
    // The first tick and the first heartbeat happen at once; the scheduled ones follow after their
    // interval.
    scheduleTick();
    tick();
    storeHeartbeat();
    scheduleHeartbeat();
    followEchoPreference();
    // With audio, the interviewer opens once the microphone can hear the answer.
    if (practiceMode && !captureAudio) {
        interviewer_.open();
    }
    startSources(captureAudio, [this, openAfter = practiceMode && captureAudio, done = std::move(done)] {
        if (openAfter) {
            interviewer_.open();
        }
        if (done) {
            done();
        }
    });
}

void LiveSession::markLive() {
    Session live = state_->session();
    live.status = SessionStatus::live;
    // A resumed session keeps its first start. Started at 100, ended at 400 and resumed at 1000,
    // it shows 900 elapsed seconds, the pause included.
    if (!live.startedAt) {
        live.startedAt = clock_.now();
    }
    // A leftover end time would freeze the elapsed time, since tick() prefers it to the clock.
    live.endedAt = std::nullopt;
    state_->setSession(live);
    saveSession();
}

// The preference may have changed since the assembler was built, so it is applied once before
// changes are followed. The options are read, changed and set back, which leaves the other options
// as they are.
void LiveSession::followEchoPreference() {
    auto applyEcho = [this](bool suppress) {
        auto options = assembler_.options();
        options.suppressEcho = suppress;
        assembler_.setOptions(options);
    };
    applyEcho(settings_.suppressEcho());
    settingsObservation_ = QObject::connect(&settings_, &AppSettings::suppressEchoChanged, this, applyEcho);
}

// Each shot arms the next one. Renewing the token first makes a shot that is still out do nothing
// when it fires.
void LiveSession::scheduleTick() {
    const auto token = clockTask_.renew();
    clockTask_.hold(scheduler_.singleShot(clockInterval, [this, token] {
        if (!clockTask_.isCurrent(token)) {
            return;
        }
        // Armed before the work, so that a cancel caused by the tick hits the next shot. Armed
        // afterwards, the clock would run on after the end.
        scheduleTick();
        tick();
    }));
}

void LiveSession::scheduleHeartbeat() {
    const auto token = heartbeatTask_.renew();
    heartbeatTask_.hold(scheduler_.singleShot(heartbeatInterval, [this, token] {
        if (!heartbeatTask_.isCurrent(token)) {
            return;
        }
        scheduleHeartbeat();
        storeHeartbeat();
    }));
}

// After a crash the session ends where its last heartbeat or record says it still ran.
void LiveSession::storeHeartbeat() {
    if (database_->saveHeartbeat(state_->session().id, clock_.now())) {
        // The heartbeat has just shown that the store accepts writes, so the waiting records are
        // tried now. A failed heartbeat is not told and leaves them waiting.
        noteStored(pending_.retry());
    }
}

void LiveSession::tick() {
    const auto& session = state_->session();
    if (!session.startedAt) {
        state_->setElapsed(0);
        return;
    }
    const double until = session.endedAt.value_or(clock_.now());
    // A clock that was set back would give a negative time: a start at 100 and a reading of 97
    // show 0.
    state_->setElapsed(std::max(0.0, until - *session.startedAt));
}

void LiveSession::end(std::function<void()> done) {
    assertMainThread();
    if (!isStarted_ || state_->hasEnded()) {
        if (done) {
            done();
        }
        return;
    }
    // isStarted_ stays true until finishEnd(). Until then store failures are still told and
    // start() begins nothing new.
    state_->setHasEnded(true);
    answers_.stop();
    clockTask_.cancel();
    heartbeatTask_.cancel();
    QObject::disconnect(settingsObservation_);
    interviewer_.stop();
    // The sources stop before the stream is finished, so that their last results can still enter
    // it.
    stopSources([this, done = std::move(done)]() mutable {
        if (updateStream_) {
            updateStream_->finish();
            // Every final result of the finished recognisers goes into the transcript first.
            updateStream_->drain();
            updateStream_.reset();
        }
        // Comes after the drain, so that segments committed there are in the transcript before the
        // wait begins.
        refinementTasks_.waitForAll(refinementWaitLimit,
                                    [this, done = std::move(done)]() mutable { finishEnd(std::move(done)); });
    });
}

void LiveSession::endNow() {
    assertMainThread();
    // Also passes while end() is waiting, because isStarted_ is cleared only in finishEnd() or
    // here.
    if (!isStarted_) {
        return;
    }
    isStarted_ = false;
    state_->setHasEnded(true);
    clockTask_.cancel();
    heartbeatTask_.cancel();
    Session ended = state_->session();
    ended.status = SessionStatus::ended;
    ended.endedAt = clock_.now();
    // Dropped before the retry below, which would otherwise write lines that are deleted again at
    // the end.
    if (!ended.saveTranscript) {
        pending_.discardAll(PendingWrites::Record::transcriptLine);
    }
    // Failures have nowhere to go any more, and the state is left as it is: nothing is shown.
    (void)pending_.retry();
    (void)database_->saveSession(ended);
    // These saves go straight to the database and not through pending_, because no later write
    // would come to retry them.
    for (AIMessage message : state_->messages()) {
        if (message.status == AIMessageStatus::streaming) {
            message.status = AIMessageStatus::failed;
            message.errorText = QString(Database::interruptedAnswerText);
            (void)database_->saveMessage(message);
        }
    }
    if (!ended.saveTranscript) {
        (void)database_->deleteSegments(ended.id);
    }
}

// Last stage of end(), reached once the sources, the stream and the re-transcriptions are done or
// the wait has run out.
void LiveSession::finishEnd(std::function<void()> done) {
    Session ended = state_->session();
    ended.status = SessionStatus::ended;
    ended.endedAt = clock_.now();
    state_->setSession(ended);
    saveSession();
    if (!ended.saveTranscript) {
        // Waiting lines are discarded as well as the stored ones deleted; a later retry would
        // otherwise bring them back.
        pending_.discardAll(PendingWrites::Record::transcriptLine);
        noteStored(database_->deleteSegments(ended.id));
    }
    // Cleared after the last writes, so their failures can still be shown, and before done, so
    // that done may start a new run.
    isStarted_ = false;
    if (done) {
        done();
    }
}

void LiveSession::toggleAutoAnswer() {
    assertMainThread();
    answers_.toggleAutoAnswer();
}

void LiveSession::requestAnswer() {
    assertMainThread();
    answers_.requestAnswer();
}

void LiveSession::requestAnotherAngle() {
    assertMainThread();
    // The answer to differ from is the one at currentIndex, which need not be the newest. With
    // none shown, no text is passed.
    const auto shown = currentMessage();
    answers_.requestAnotherAngle(shown ? std::optional<QString>(shown->content) : std::nullopt);
}

void LiveSession::requestScreenAnswer() {
    assertMainThread();
    answers_.requestScreenAnswer();
}

void LiveSession::cancelGeneration() {
    assertMainThread();
    answers_.cancel();
}

void LiveSession::clearAnswers() {
    assertMainThread();
    answers_.clearAnswers();
}

void LiveSession::attachScreenToChat() {
    assertMainThread();
    answers_.attachScreenToChat();
}

void LiveSession::removeAttachedScreen(const QUuid& id) {
    assertMainThread();
    answers_.removeAttachedScreen(id);
}

void LiveSession::sendChat() {
    assertMainThread();
    answers_.sendChat();
}

void LiveSession::finishPracticeAnswer() {
    assertMainThread();
    interviewer_.finishAnswer();
}

void LiveSession::repeatPracticeQuestion() {
    assertMainThread();
    interviewer_.repeatQuestion();
}

void LiveSession::sharePracticeScreen() {
    assertMainThread();
    interviewer_.shareScreen();
}

void LiveSession::continueWithoutSharingScreen() {
    assertMainThread();
    interviewer_.continueWithoutSharingScreen();
}

void LiveSession::stopSharingScreen() {
    assertMainThread();
    interviewer_.stopSharingScreen();
}

void LiveSession::requestPracticeHint() {
    assertMainThread();
    interviewer_.requestHint();
}

void LiveSession::finishCoding() {
    assertMainThread();
    interviewer_.finishCoding();
}

QString LiveSession::practiceStepLabel() const {
    assertMainThread();
    return interviewer_.stepLabel();
}

void LiveSession::show(const QString& notice) {
    assertMainThread();
    state_->setNotice(notice);
    // The new token disarms the timer of the notice before. A short notice at 0 s and another at 2
    // s: the shot at 3.5 s does nothing, and the second notice stays until 5.5 s.
    const auto token = noticeTask_.renew();
    noticeTask_.hold(scheduler_.singleShot(noticeDuration(notice), [this, token] {
        if (!noticeTask_.isCurrent(token)) {
            return;
        }
        noticeTask_.finish(token);
        state_->setNotice(std::nullopt);
    }));
}

// A notice of 120 characters stays 3.5 + 0.05 * 40 = 5.5 s; the limit of 12 s is reached at 250.
// Graphemes are counted, so a combined character counts once.
double LiveSession::noticeDuration(const QString& notice) {
    const auto characters = text::graphemeCount(notice);
    return std::min(12.0, 3.5 + 0.05 * double(std::max<qsizetype>(characters - 80, 0)));
}

void LiveSession::saveSession() {
    noteStored(pending_.write(
        PendingWrites::Record::session, state_->session().id,
        [database = database_, session = state_->session()] { return database->saveSession(session); }));
}

void LiveSession::saveMessage(const AIMessage& message) {
    noteStored(pending_.write(PendingWrites::Record::answer, message.id,
                              [database = database_, message] { return database->saveMessage(message); }));
}

void LiveSession::deleteMessage(const QString& id) {
    // Comes first: a save still waiting would otherwise write the deleted answer back at the next
    // retry.
    pending_.discard(PendingWrites::Record::answer, id);
    noteStored(database_->deleteMessage(id));
}

// Takes the result of a write or a retry. After one failure has been told, further ones stay
// silent until a write succeeds with nothing left in pending_.
void LiveSession::noteStored(const Expected<void, SQLiteError>& stored) {
    if (stored) {
        // Once everything is stored again, a new failure is told again.
        storeFailureShown_ = storeFailureShown_ && !pending_.isEmpty();
        return;
    }
    // Outside a run nothing is told, for example when updateSession() fails before start().
    if (storeFailureShown_ || !isStarted_) {
        return;
    }
    storeFailureShown_ = true;
    // The summary covers records that wait for a retry. A failed deletion is not among them, so
    // with nothing waiting the error's own reason is shown.
    const QString waiting = pending_.summary();
    show(waiting.isEmpty() ? QStringLiteral("The session could not be saved: ") + stored.error().reason()
                           : waiting);
}

} // namespace velmo::core
