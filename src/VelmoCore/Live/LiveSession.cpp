#include "Live/LiveSession.h"

#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Settings/AppSettings.h"
#include "Storage/Database.h"
#include "Text/TextRules.h"

#include <algorithm>

namespace velmo::core {

namespace {

constexpr double clockInterval = 1.0;
constexpr double levelInterval = 0.08;
constexpr double refinementHistorySeconds = 90;
constexpr double shortestRefinedSpan = 0.8;
constexpr double refinementMargin = 0.3;
constexpr double refinementSimilarity = 0.5;

// The language part of a BCP-47 identifier ("en" of "en-US").
std::optional<QString> languageCode(const QString& identifier) {
    const auto code = identifier.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).trimmed();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    return code;
}

TranscriptAssembler resumedAssembler(const Session& session, const QList<TranscriptSegment>& segments,
                                     bool suppressEcho) {
    TranscriptAssembler::Options options;
    options.suppressEcho = suppressEcho;
    return TranscriptAssembler(session.id, options, segments);
}

QList<TranscriptSegment> storedSegments(Database& database, const QString& sessionID) {
    auto stored = database.segments(sessionID);
    if (!stored) {
        return {};
    }
    return QList<TranscriptSegment>(stored->begin(), stored->end());
}

QList<AIMessage> restoredMessages(Database& database, const QString& sessionID) {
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

std::optional<double> latestRemarkEnd(const QList<TranscriptSegment>& segments) {
    std::optional<double> latest;
    for (const auto& segment : segments) {
        if (segment.speaker == Speaker::them && (!latest || segment.endedAt > *latest)) {
            latest = segment.endedAt;
        }
    }
    return latest;
}

} // namespace

LiveSession::LiveSession(Session session, AppSettings& settings, std::shared_ptr<Database> database,
                         EngineProvider engineProvider, std::shared_ptr<ScreenCapturing> screenCapturer,
                         double autoAnswerDelay, const Clock& clock, Scheduler& scheduler,
                         RefinerProvider refinerProvider, RefinementAudio refinementAudio,
                         std::shared_ptr<VoiceOutput> voice, double practiceSilenceDelay,
                         double practiceClarifyDelay, double microphoneHoldOff,
                         std::shared_ptr<LiveAudioBackend> audioBackend)
    : settings_(settings), database_(std::move(database)), engineProvider_(std::move(engineProvider)),
      screenCapturer_(std::move(screenCapturer)), autoAnswerDelay_(autoAnswerDelay), clock_(clock),
      scheduler_(scheduler), refinerProvider_(std::move(refinerProvider)),
      refinementAudio_(std::move(refinementAudio)), voice_(std::move(voice)),
      practiceSilenceDelay_(practiceSilenceDelay), practiceClarifyDelay_(practiceClarifyDelay),
      microphoneHoldOff_(microphoneHoldOff), audioBackend_(std::move(audioBackend)),
      state_(new LiveState(session, this)),
      assembler_(resumedAssembler(session, storedSegments(*database_, session.id), settings.suppressEcho())),
      microphone_(scheduler, clock,
                  {[this](const AudioSourceState& state) { state_->setMicrophone(state); },
                   [this](float level) { reportLevel(level, Speaker::me); },
                   [this](std::optional<double> fraction) { state_->setModelDownloadProgress(fraction); }}),
      systemAudio_(scheduler, clock,
                   {[this](const AudioSourceState& state) { state_->setSystemAudio(state); },
                    [this](float level) { reportLevel(level, Speaker::them); },
                    [this](std::optional<double> fraction) { state_->setModelDownloadProgress(fraction); }}),
      refinementTasks_(scheduler) {
    state_->setTurns(assembler_.turns(true));
    const auto messages = restoredMessages(*database_, session.id);
    state_->setMessages(messages);
    state_->setCurrentIndex(std::max<qsizetype>(messages.size() - 1, 0));
    state_->setAutoAnswer(settings_.autoAnswer() ? AutoAnswerStatus::waiting : AutoAnswerStatus::off);
    answeredThrough_ = latestRemarkEnd(assembler_.segments());
    dismissedThrough_ = answeredThrough_;
}

LiveSession::~LiveSession() {
    QObject::disconnect(settingsObservation_);
}

std::optional<AIMessage> LiveSession::currentMessage() const {
    const auto& messages = state_->messages();
    const auto index = state_->currentIndex();
    if (index < 0 || index >= messages.size()) {
        return std::nullopt;
    }
    return messages.at(index);
}

bool LiveSession::isTranscribing() const {
    return state_->microphone().kind() == AudioSourceState::Kind::on ||
           state_->systemAudio().kind() == AudioSourceState::Kind::on;
}

void LiveSession::showPreviousAnswer() {
    if (state_->currentIndex() >= 1) {
        state_->setCurrentIndex(state_->currentIndex() - 1);
    }
}

void LiveSession::showNextAnswer() {
    const auto count = state_->messages().size();
    if (state_->currentIndex() < count - 1) {
        state_->setCurrentIndex(state_->currentIndex() + 1);
        if (state_->currentIndex() == count - 1) {
            state_->setHasUnseenAnswer(false);
        }
    }
}

void LiveSession::showLatestAnswer() {
    state_->setCurrentIndex(std::max<qsizetype>(state_->messages().size() - 1, 0));
    state_->setHasUnseenAnswer(false);
}

void LiveSession::scrollAnswer(ScrollDirection direction) {
    scrollDirection_ = direction;
    state_->setScrollTick(state_->scrollTick() + 1);
}

void LiveSession::toggleChat() {
    state_->setIsChatOpen(!state_->isChatOpen());
    if (state_->isChatOpen()) {
        state_->setIsHidden(false);
    }
}

void LiveSession::toggleHidden() {
    state_->setIsHidden(!state_->isHidden());
    if (state_->isHidden()) {
        state_->setIsChatOpen(false);
    }
}

void LiveSession::updateSession(const std::function<void(Session&)>& change) {
    Session changed = state_->session();
    change(changed);
    state_->setSession(changed);
    saveSession();
}

void LiveSession::start(bool captureAudio, std::optional<PracticeSetup> practice,
                        std::function<void()> done) {
    if (isStarted_) {
        if (done) {
            done();
        }
        return;
    }
    isStarted_ = true;
    storeFailureShown_ = false;
    state_->setHasEnded(false);
    if (practice) {
        practiceSetup_ = std::move(practice);
        state_->setPracticeProgress(PracticeProgress());
        state_->setPractice(PracticeState::thinking);
    }

    Session live = state_->session();
    live.status = SessionStatus::live;
    if (!live.startedAt) {
        live.startedAt = clock_.now();
    }
    live.endedAt = std::nullopt;
    state_->setSession(live);
    saveSession();

    updateStream_ = std::make_unique<SpeechUpdateStream>(
        scheduler_, [this](const SpeechUpdate& update, Speaker speaker) { ingest(update, speaker); });

    scheduleTick();
    tick();

    auto applyEcho = [this](bool suppress) {
        auto options = assembler_.options();
        options.suppressEcho = suppress;
        assembler_.setOptions(options);
    };
    applyEcho(settings_.suppressEcho());
    settingsObservation_ = QObject::connect(&settings_, &AppSettings::suppressEchoChanged, this, applyEcho);

    startSources(captureAudio, std::move(done));
}

void LiveSession::scheduleTick() {
    const auto token = clockTask_.renew();
    clockTask_.hold(scheduler_.singleShot(clockInterval, [this, token] {
        if (!clockTask_.isCurrent(token)) {
            return;
        }
        scheduleTick();
        tick();
    }));
}

void LiveSession::tick() {
    const auto& session = state_->session();
    if (!session.startedAt) {
        state_->setElapsed(0);
        return;
    }
    const double until = session.endedAt.value_or(clock_.now());
    state_->setElapsed(std::max(0.0, until - *session.startedAt));
}

void LiveSession::startSources(bool captureAudio, std::function<void()> done) {
    const bool practice = practiceSetup_.has_value();
    const bool microphone = captureAudio && (practice || settings_.captureMicrophone());
    const bool systemAudio = captureAudio && !practice && settings_.captureSystemAudio();
    // Both start together; `done` follows the later of the two.
    auto remaining = std::make_shared<int>(int(microphone) + int(systemAudio));
    auto oneDone = [remaining, done = std::move(done)] {
        if (--*remaining == 0 && done) {
            done();
        }
    };
    if (*remaining == 0) {
        ++*remaining;
        oneDone();
        return;
    }
    if (microphone) {
        startSource(Speaker::me, oneDone);
    }
    if (systemAudio) {
        startSource(Speaker::them, oneDone);
    }
}

LiveAudioSource& LiveSession::source(Speaker speaker) {
    return speaker == Speaker::me ? microphone_ : systemAudio_;
}

void LiveSession::startSource(Speaker speaker, std::function<void()> done) {
    if (!audioBackend_ || !updateStream_) {
        if (done) {
            done();
        }
        return;
    }
    const double history = settings_.refineTranscript() ? refinementHistorySeconds : 0;
    LiveAudioSource::Parts parts;
    parts.recognizer = audioBackend_->makeRecognizer(state_->session().languageIdentifier, history);
    if (speaker == Speaker::me) {
        const auto& uid = settings_.microphoneUID();
        const bool voiceProcessing = settings_.voiceProcessing();
        parts.makeCapture = [backend = audioBackend_, uid, voiceProcessing] {
            return backend->makeMicrophone(uid.isEmpty() ? std::nullopt : std::optional<QString>(uid),
                                           voiceProcessing);
        };
    } else {
        parts.makeCapture = [backend = audioBackend_] { return backend->makeSystemAudioTap(true); };
    }
    parts.onUpdate = [feed = updateStream_->feed(), speaker](const SpeechUpdate& update) {
        feed.send(update, speaker);
    };
    source(speaker).start(std::move(parts), std::move(done));
}

void LiveSession::stopSources(std::function<void()> done) {
    microphone_.stop([this, done = std::move(done)]() mutable { systemAudio_.stop(std::move(done)); });
}

void LiveSession::reportLevel(float level, Speaker speaker) {
    const double now = clock_.monotonicNow();
    if (level != 0) {
        auto last = levelThrottle_.find(speaker);
        if (last != levelThrottle_.end() && now - last->second < levelInterval) {
            return;
        }
        levelThrottle_[speaker] = now;
    }
    if (speaker == Speaker::me) {
        state_->setMicrophoneLevel(level);
    } else {
        state_->setSystemAudioLevel(level);
    }
}

bool LiveSession::isInterviewerAudible() const {
    return state_->practice() == PracticeState::speaking ||
           (ignoreMicrophoneUntil_ && clock_.now() < *ignoreMicrophoneUntil_);
}

void LiveSession::ingest(const SpeechUpdate& update, Speaker speaker) {
    if (speaker == Speaker::me && isPractice() && isInterviewerAudible()) {
        return;
    }
    const auto& session = state_->session();
    const double base = source(speaker).streamStart().value_or(session.startedAt.value_or(clock_.now()));
    const auto outcome = assembler_.apply(update, speaker, base);
    switch (outcome.kind) {
    case TranscriptAssembler::Outcome::Kind::volatileChanged:
    case TranscriptAssembler::Outcome::Kind::droppedAsEcho:
        state_->setTurns(assembler_.turns(true));
        break;
    case TranscriptAssembler::Outcome::Kind::committed:
        if (session.saveTranscript) {
            noteStored(database_->saveSegment(*outcome.segment));
        }
        state_->setTurns(assembler_.turns(true));
        refine(*outcome.segment, update, speaker);
        break;
    case TranscriptAssembler::Outcome::Kind::ignored:
        break;
    }
}

void LiveSession::refine(const TranscriptSegment& segment, const SpeechUpdate& update, Speaker speaker) {
    if (!settings_.refineTranscript() || update.endOffset - update.startOffset < shortestRefinedSpan ||
        !refinerProvider_) {
        return;
    }
    auto service = refinerProvider_();
    if (!service) {
        return;
    }
    const double from = std::max(0.0, update.startOffset - refinementMargin);
    const double to = update.endOffset + refinementMargin;
    std::optional<QByteArray> clip;
    if (refinementAudio_) {
        clip = refinementAudio_(speaker, from, to);
    } else if (auto* recognizer = source(speaker).recognizer()) {
        clip = recognizer->recentAudio(from, to);
    }
    if (!clip) {
        return;
    }
    const auto code = languageCode(state_->session().languageIdentifier);
    const auto token = refinementTasks_.nextToken();
    auto request = service->transcribe(
        *clip, code, [this, id = segment.id, speaker, code, token](TranscriptRefining::Result result) {
            applyRefinement(id, speaker, code, token, result);
            // The end waits for the whole task, revision included.
            refinementTasks_.settleIfIdle();
        });
    const auto held = refinementTasks_.add(segment.id, std::move(service), std::move(request));
    Q_ASSERT(held == token);
}

void LiveSession::applyRefinement(const QString& segmentID, Speaker speaker,
                                  const std::optional<QString>& code, RefinementTasks::Token token,
                                  const TranscriptRefining::Result& result) {
    // A task cut off by the end, or replaced, applies nothing.
    if (!refinementTasks_.finish(segmentID, token) || !result) {
        return;
    }
    QString text = *result;
    if (code == QStringLiteral("en")) {
        text = TranscriptAssembler::latinised(text);
    }
    text = TranscriptAssembler::withoutSoundTags(text);
    const auto revised = assembler_.revise(segmentID, text, refinementSimilarity);
    if (!revised) {
        return;
    }
    if (state_->session().saveTranscript) {
        noteStored(database_->saveSegment(*revised));
    }
    state_->setRefinedSegments(state_->refinedSegments() + 1);
    state_->setTurns(assembler_.turns(true));
    // A corrected remark not yet answered counts as unanswered again.
    if (speaker == Speaker::them && settings_.autoAnswer() &&
        (!answeredThrough_ || revised->endedAt > *answeredThrough_) && dismissedThrough_ &&
        *dismissedThrough_ >= revised->endedAt) {
        dismissedThrough_ = revised->endedAt - 0.001;
    }
}

void LiveSession::end(std::function<void()> done) {
    if (!isStarted_ || state_->hasEnded()) {
        if (done) {
            done();
        }
        return;
    }
    state_->setHasEnded(true);
    clockTask_.cancel();
    QObject::disconnect(settingsObservation_);
    if (voice_) {
        voice_->stop();
    }
    state_->setIsSharingScreenWithInterviewer(false);
    stopSources([this, done = std::move(done)]() mutable {
        if (updateStream_) {
            updateStream_->finish();
            // Every final result of the finished recognisers goes into the transcript first.
            updateStream_->drain();
            updateStream_.reset();
        }
        refinementTasks_.waitForAll(refinementWaitLimit,
                                    [this, done = std::move(done)]() mutable { finishEnd(std::move(done)); });
    });
}

void LiveSession::finishEnd(std::function<void()> done) {
    Session ended = state_->session();
    ended.status = SessionStatus::ended;
    ended.endedAt = clock_.now();
    state_->setSession(ended);
    saveSession();
    if (!ended.saveTranscript) {
        noteStored(database_->deleteSegments(ended.id));
    }
    isStarted_ = false;
    if (done) {
        done();
    }
}

void LiveSession::show(const QString& notice) {
    state_->setNotice(notice);
    const auto token = noticeTask_.renew();
    noticeTask_.hold(scheduler_.singleShot(noticeDuration(notice), [this, token] {
        if (!noticeTask_.isCurrent(token)) {
            return;
        }
        noticeTask_.finish(token);
        state_->setNotice(std::nullopt);
    }));
}

double LiveSession::noticeDuration(const QString& notice) {
    const auto characters = text::graphemeCount(notice);
    return std::min(12.0, 3.5 + 0.05 * double(std::max<qsizetype>(characters - 80, 0)));
}

void LiveSession::saveSession() {
    noteStored(database_->saveSession(state_->session()));
}

void LiveSession::noteStored(const Expected<void, SQLiteError>& stored) {
    if (stored || storeFailureShown_ || !isStarted_) {
        return;
    }
    storeFailureShown_ = true;
    show(QStringLiteral("The session could not be saved: ") + describe(stored.error()));
}

} // namespace velmo::core
