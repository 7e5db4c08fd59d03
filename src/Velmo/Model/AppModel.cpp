#include "Model/AppModel.h"

#include <AI/AnswerEngineError.h>
#include <AI/CloudAI.h>
#include <AI/OpenRouter.h>
#include <AI/PromptBuilder.h>
#include <Export/SessionExporter.h>
#include <Models/AnswerFormat.h>
#include <Models/AnswerTone.h>
#include <Models/SessionStatus.h>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTimeZone>
#include <QUuid>
#include <Settings/OverlayAnchor.h>
#include <Speech/OpenRouterTranscriber.h>
#include <Storage/AtomicFileWriter.h>
#include <Transcript/TranscriptAssembler.h>
#include <Voice/OpenRouterSpeech.h>

namespace velmo::app {

struct AppModel::SummaryWriting {
    std::shared_ptr<core::AnswerEngine> engine;
    core::Timer check;
    core::AnswerStream answer;
    std::vector<std::function<void()>> done;
};

namespace {

const QString practiceFeedbackQuestion = QStringLiteral("Practice feedback");

template <typename T> QList<T> listOf(core::Expected<std::vector<T>, core::SQLiteError> rows) {
    if (!rows)
        return {};
    return QList<T>(rows->begin(), rows->end());
}

QString newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

template <typename Weak, typename Action> auto weakly(const Weak& weak, Action action) {
    return [weak = std::weak_ptr(weak), action = std::move(action)](auto&&... arguments) {
        if (auto self = weak.lock())
            action(**self, std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace

AppModel::AppModel(AppModelServices services, QObject* parent)
    : QObject(parent), settings_(services.settings), database_(std::move(services.database)),
      config_(std::move(services.config)), account_(services.account), engines_(std::move(services.engines)),
      speechPlayer_(std::move(services.speechPlayer)), systemVoice_(std::move(services.systemVoice)),
      saveLocations_(std::move(services.saveLocations)), clipboard_(std::move(services.clipboard)),
      speechRecognizer_(std::move(services.speechRecognizer)), permissions_(std::move(services.permissions)),
      hotkeys_(std::move(services.hotkeys)), meetingMonitor_(std::move(services.meetingMonitor)),
      clock_(services.clock), scheduler_(services.scheduler), audioBackend_(std::move(services.audioBackend)),
      overlays_(std::move(services.overlays)), screenCapturers_(std::move(services.screenCapturers)),
      self_(std::make_shared<AppModel*>(this)) {
    draft_ = freshSession(core::SessionKind::interview, QString(), QStringLiteral("en-US"),
                          core::AnswerLength::balanced);
    if (services.directKey && !services.directKey->isEmpty())
        directKey_ = std::move(services.directKey);
    settings_.apply(config_, directKey_.has_value() || account_);
    (void)database_->closeInterruptedSessions(clock_.now());
    reload();
    hotkeys_->setOnAction(weakly(self_, [](AppModel& model, HotkeyAction action) { model.handle(action); }));
    meetingMonitor_->setOnEvent(weakly(
        self_, [](AppModel& model, const core::MeetingDetectionEvent& event) { model.handle(event); }));
    subscribe();
    loadLanguages();
}

AppModel::~AppModel() {
    self_.reset();
    hotkeys_->setOnAction({});
    meetingMonitor_->setOnEvent({});
    meetingMonitor_->stop();
}

void AppModel::subscribe() {
    auto later = [this](auto action) {
        return [this, action = weakly(self_, action)] { scheduler_.post(action); };
    };
    const auto followMeetingDetection =
        later([](AppModel& model) { model.setMeetingDetection(model.settings_.detectMeetings()); });
    followMeetingDetection();
    connect(&settings_, &core::AppSettings::detectMeetingsChanged, this, followMeetingDetection);
    connect(&settings_, &core::AppSettings::globalShortcutsEnabledChanged, this,
            later([](AppModel& model) { model.refreshHotkeys(); }));
    connect(&settings_, &core::AppSettings::hideFromScreenShareChanged, this,
            later([](AppModel& model) { model.applyWindowPrivacy(); }));

    scheduleEngineCheck();
    connect(&settings_, &core::AppSettings::engineChanged, this, &AppModel::scheduleEngineCheck);
    for (auto signal : {&core::AppSettings::serverBaseURLChanged, &core::AppSettings::serverModelChanged,
                        &core::AppSettings::openRouterModelChanged})
        connect(&settings_, signal, this, &AppModel::scheduleEngineCheck);
    if (account_) {
        checkedUserID_ = account_->auth() ? std::optional(account_->auth()->userID) : std::nullopt;
        connect(account_, &AccountModel::authChanged, this, [this] {
            auto userID = account_->auth() ? std::optional(account_->auth()->userID) : std::nullopt;
            if (userID == checkedUserID_)
                return;
            checkedUserID_ = std::move(userID);
            scheduleEngineCheck();
        });
        connect(account_, &AccountModel::changed, this, &AppModel::accountChanged);
    }
}

void AppModel::scheduleEngineCheck() {
    engineCheckTimer_ = scheduler_.singleShot(engineCheckDelay, [this] { refreshEngineStatus(); });
}

void AppModel::setEngineStatus(core::EngineAvailability status) {
    if (engineStatus_ == status)
        return;
    engineStatus_ = std::move(status);
    emit engineStatusChanged();
}

std::optional<QString> AppModel::accessToken() const {
    if (account_ && account_->auth())
        return account_->auth()->accessToken;
    return std::nullopt;
}

std::shared_ptr<core::AnswerEngine> AppModel::makeEngine() const {
    switch (settings_.engine()) {
    case core::EngineChoice::onDevice:
        return engines_->onDevice();
    case core::EngineChoice::server:
        return engines_->openAICompatible(settings_.serverConfiguration(QString()));
    case core::EngineChoice::cloud:
        break;
    }
    if (directKey_) {
        return engines_->openAICompatible(core::OpenRouter::configuration(
            settings_.openRouterModel(), *directKey_, core::OpenRouter::fallbackAnswerModels));
    }
    return engines_->openAICompatible(
        core::CloudAI::configuration(config_.cloud, accessToken().value_or(QString()), true));
}

std::shared_ptr<core::TranscriptRefining> AppModel::makeRefiner() const {
    if (!settings_.refineTranscript() || settings_.engine() != core::EngineChoice::cloud)
        return nullptr;
    if (directKey_) {
        return std::make_shared<core::OpenRouterTranscriber>(*directKey_, settings_.transcriptionModel(),
                                                             core::OpenRouter::baseURL);
    }
    if (const auto token = accessToken())
        return std::make_shared<core::OpenRouterTranscriber>(
            core::CloudAI::transcriber(config_.cloud, *token));
    return nullptr;
}

std::shared_ptr<core::SpeechSynthesizing> AppModel::makeSpeechSynthesizer() const {
    if (settings_.engine() != core::EngineChoice::cloud)
        return nullptr;
    if (directKey_) {
        return std::make_shared<core::OpenRouterSpeech>(*directKey_, core::OpenRouter::voiceModel,
                                                        settings_.voiceName(), core::OpenRouter::baseURL);
    }
    if (const auto token = accessToken())
        return std::make_shared<core::OpenRouterSpeech>(core::CloudAI::speech(config_.cloud, *token));
    return nullptr;
}

bool AppModel::needsSignIn() const {
    return settings_.engine() == core::EngineChoice::cloud && !directKey_ &&
           !(account_ && account_->isSignedIn());
}

void AppModel::refreshEngineStatus() {
    const auto check = ++engineCheck_;
    engineAvailability_.cancel();
    auto probe = [this, check] {
        if (check != engineCheck_)
            return;
        checkedEngine_ = makeEngine();
        engineAvailability_ =
            checkedEngine_->availability([this, check](core::EngineAvailability availability) {
                if (check == engineCheck_)
                    setEngineStatus(std::move(availability));
            });
    };
    if (settings_.engine() != core::EngineChoice::cloud || directKey_) {
        probe();
        return;
    }
    if (!account_) {
        setEngineStatus(core::EngineAvailability::unavailable(signInReason));
        return;
    }
    account_->freshToken(weakly(self_, [check, probe](AppModel& model, const std::optional<QString>& token) {
        if (check != model.engineCheck_)
            return;
        if (!token)
            model.setEngineStatus(core::EngineAvailability::unavailable(signInReason));
        else
            probe();
    }));
}

InterviewerVoice& AppModel::interviewerVoice() {
    if (!interviewerVoice_) {
        interviewerVoice_ = std::make_shared<InterviewerVoice>(
            scheduler_,
            [weak = std::weak_ptr(self_)]() -> std::shared_ptr<core::SpeechSynthesizing> {
                if (auto self = weak.lock())
                    return (*self)->makeSpeechSynthesizer();
                return nullptr;
            },
            speechPlayer_, systemVoice_);
    }
    return *interviewerVoice_;
}

void AppModel::setRoute(AppRoute route) {
    if (route_ == route)
        return;
    route_ = std::move(route);
    emit routeChanged();
}

void AppModel::setDraft(core::Session draft) {
    if (draft_ == draft)
        return;
    draft_ = std::move(draft);
    emit draftChanged();
}

void AppModel::setDraftIsNew(bool isNew) {
    if (draftIsNew_ == isNew)
        return;
    draftIsNew_ = isNew;
    emit draftIsNewChanged();
}

void AppModel::setLive(std::shared_ptr<core::LiveSession> live) {
    if (live_ == live)
        return;
    live_ = std::move(live);
    // A session that ran has stored its transcript and answers meanwhile.
    bumpDataRevision();
    emit liveChanged();
}

void AppModel::setLanguages(QList<LanguageOption> languages) {
    languages_ = std::move(languages);
    emit languagesChanged();
}

void AppModel::setUnregisteredShortcuts(QList<HotkeyAction> actions) {
    if (unregisteredShortcuts_ == actions)
        return;
    unregisteredShortcuts_ = std::move(actions);
    emit unregisteredShortcutsChanged();
}

void AppModel::setBanner(std::optional<Banner> banner) {
    if (banner_ == banner)
        return;
    banner_ = std::move(banner);
    emit bannerChanged();
}

void AppModel::setDetectedMeetingApp(std::optional<QString> appName) {
    if (detectedMeetingApp_ == appName)
        return;
    detectedMeetingApp_ = std::move(appName);
    emit detectedMeetingAppChanged();
}

core::Session AppModel::freshSession(core::SessionKind kind, const QString& title, const QString& language,
                                     core::AnswerLength length) const {
    core::Session session;
    session.id = newID();
    session.title = title;
    session.kind = kind;
    session.languageIdentifier = language;
    session.answerLength = length;
    session.answerFormat = core::AnswerFormat::scriptAndBullets;
    session.answerTone = core::AnswerTone::simple;
    session.useSTAR = false;
    session.saveTranscript = true;
    session.status = core::SessionStatus::ready;
    session.createdAt = clock_.now();
    return session;
}

AppRoute AppModel::pageOf(const core::Session& session) const {
    if (session.status == core::SessionStatus::ready)
        return route::Connect{session.id};
    return route::Review{session.id};
}

void AppModel::bumpDataRevision() {
    ++dataRevision_;
    emit dataRevisionChanged();
}

void AppModel::reload() {
    bumpDataRevision();
    auto stored = database_->sessionList();
    sessions_ = stored ? std::move(stored).value() : std::vector<core::Session>{};
    emit sessionsChanged();
    auto saved = database_->backgrounds();
    backgrounds_ = saved ? std::move(saved).value() : std::vector<core::SavedBackground>{};
    emit backgroundsChanged();
}

std::optional<core::Session> AppModel::session(const QString& id) const {
    if (live_ && live_->state().session().id == id)
        return live_->state().session();
    // The list leaves the long texts out; the stored row has them.
    auto stored = database_->session(id);
    return stored ? *stored : std::nullopt;
}

void AppModel::beginNewSession(core::SessionKind kind, const QString& title) {
    setDraft(freshSession(kind, title, settings_.defaultLanguage(), settings_.defaultAnswerLength()));
    setDraftIsNew(true);
    setRoute(route::Editor{});
}

void AppModel::beginEditing(const core::Session& session) {
    setDraft(this->session(session.id).value_or(session));
    setDraftIsNew(false);
    setRoute(route::Editor{});
}

void AppModel::saveDraft() {
    if (auto saved = database_->saveSession(draft_); !saved) {
        show(QStringLiteral("The session could not be saved: ") + saved.error().description(), true);
        return;
    }
    if (live_ && live_->state().session().id == draft_.id) {
        live_->updateSession([&draft = draft_](core::Session& record) {
            const auto status = record.status;
            const auto startedAt = record.startedAt;
            const auto endedAt = record.endedAt;
            record = draft;
            record.status = status;
            record.startedAt = startedAt;
            record.endedAt = endedAt;
        });
    }
    reload();
    setRoute(pageOf(draft_));
}

void AppModel::cancelEditing() {
    if (draftIsNew_)
        setRoute(route::Sessions{});
    else
        setRoute(pageOf(draft_));
}

void AppModel::open(const core::Session& session) {
    setRoute(pageOf(session));
}

void AppModel::deleteSession(const core::Session& session) {
    if (live_ && live_->state().session().id == session.id) {
        show(QStringLiteral("End the session before deleting it."), true);
        return;
    }
    const auto deleted = database_->deleteSession(session.id);
    reload();
    if (!deleted) {
        show(QStringLiteral("The session could not be deleted: ") + deleted.error().description(), true);
        return;
    }
    const bool showsIt =
        route_ == AppRoute{route::Connect{session.id}} || route_ == AppRoute{route::Review{session.id}};
    if (showsIt)
        setRoute(route::Sessions{});
    show(QStringLiteral("Session deleted"));
}

void AppModel::duplicate(const core::Session& session) {
    auto copy = this->session(session.id).value_or(session);
    copy.id = newID();
    copy.title = session.displayTitle() + QStringLiteral(" (copy)");
    copy.status = core::SessionStatus::ready;
    copy.createdAt = clock_.now();
    copy.startedAt.reset();
    copy.endedAt.reset();
    const auto saved = database_->saveSession(copy);
    reload();
    if (!saved) {
        show(QStringLiteral("The session could not be duplicated: ") + saved.error().description(), true);
        return;
    }
    setRoute(route::Connect{copy.id});
}

void AppModel::eraseAllData() {
    if (live_) {
        show(QStringLiteral("End the live session before erasing data."), true);
        return;
    }
    const auto erased = database_->eraseAll();
    reload();
    if (!erased) {
        show(QStringLiteral("The data could not be erased: ") + erased.error().description(), true);
        return;
    }
    setRoute(route::Sessions{});
    show(QStringLiteral("All sessions and saved backgrounds were erased"));
}

core::Expected<core::SavedBackground, core::SQLiteError>
AppModel::saveBackground(core::SavedBackground background) {
    if (background.id.isEmpty())
        background.id = newID();
    background.updatedAt = clock_.now();
    const auto saved = database_->saveBackground(background);
    reload();
    if (!saved)
        return core::Unexpected{saved.error()};
    return background;
}

void AppModel::show(const QString& text, bool isError) {
    setBanner(Banner{QUuid::createUuid(), text, isError});
    bannerTimer_ =
        scheduler_.singleShot(isError ? errorBannerDuration : bannerDuration,
                              weakly(self_, [](AppModel& model) { model.setBanner(std::nullopt); }));
}

void AppModel::dismissMeetingPrompt() {
    if (!detectedMeetingApp_)
        return;
    setDetectedMeetingApp(std::nullopt);
    onMeetingPrompt(std::nullopt);
}

void AppModel::setMeetingDetection(bool on) {
    if (on) {
        if (!meetingMonitor_->isRunning())
            meetingMonitor_->start();
        return;
    }
    meetingMonitor_->stop();
    dismissMeetingPrompt();
}

void AppModel::handle(const core::MeetingDetectionEvent& event) {
    if (event.kind == core::MeetingDetectionEvent::Kind::started) {
        if (live_)
            return;
        setDetectedMeetingApp(event.appName);
        onMeetingPrompt(event.appName);
        return;
    }
    dismissMeetingPrompt();
    if (live_)
        live_->show(event.appName +
                    QStringLiteral(" stopped using the microphone. End the session when you are done."));
}

void AppModel::startSessionForDetectedMeeting() {
    const auto appName = detectedMeetingApp_;
    dismissMeetingPrompt();
    const auto title = appName.value_or(QStringLiteral("Meeting")) + QStringLiteral(" call");
    const auto session = freshSession(core::SessionKind::meeting, title, settings_.defaultLanguage(),
                                      settings_.defaultAnswerLength());
    const auto saved = database_->saveSession(session);
    reload();
    showMainWindow();
    if (!saved) {
        show(QStringLiteral("The session could not be saved: ") + saved.error().description(), true);
        return;
    }
    setRoute(route::Connect{session.id});
}

void AppModel::loadLanguages() {
    if (!speechRecognizer_)
        return;
    scheduler_.post(weakly(self_, [](AppModel& model) {
        model.setLanguages(LanguageOption::make(model.speechRecognizer_->supportedLocales(),
                                                model.speechRecognizer_->installedLocales()));
    }));
}

QList<core::TranscriptTurn> AppModel::storedTurns(const QString& sessionID) const {
    return core::TranscriptAssembler(sessionID, {}, listOf(database_->segments(sessionID))).turns(false);
}

void AppModel::setSummarising(const QString& sessionID, bool writing) {
    if (writing)
        summarising_.insert(sessionID);
    else
        summarising_.remove(sessionID);
    emit summarisingChanged();
}

void AppModel::generateSummary(const core::Session& session, std::optional<SummaryMode> mode,
                               std::function<void()> done) {
    if (summarising_.contains(session.id)) {
        if (done)
            done();
        return;
    }
    if (!mode) {
        const auto messages = listOf(database_->messages(session.id));
        const auto last = std::find_if(messages.rbegin(), messages.rend(), [](const auto& message) {
            return message.kind == core::AIMessageKind::summary;
        });
        const bool feedback = last != messages.rend() && last->question == practiceFeedbackQuestion;
        mode = feedback ? SummaryMode::practiceFeedback : SummaryMode::summary;
    }
    const auto turns = storedTurns(session.id);
    if (turns.isEmpty()) {
        show(QStringLiteral("There is no transcript to summarise."), true);
        if (done)
            done();
        return;
    }
    setSummarising(session.id, true);
    auto& writing = writings_[session.id];
    writing = std::make_unique<SummaryWriting>();
    if (done)
        writing->done.push_back(std::move(done));
    if (settings_.engine() != core::EngineChoice::cloud || directKey_) {
        writeSummary(session, *mode, turns);
        return;
    }
    if (!account_) {
        endWriting(session.id, signInReason);
        return;
    }
    account_->freshToken(
        weakly(self_, [session, mode = *mode, turns](AppModel& model, const std::optional<QString>& token) {
            if (!token)
                model.endWriting(session.id, signInReason);
            else
                model.writeSummary(session, mode, turns);
        }));
}

void AppModel::writeSummary(const core::Session& session, SummaryMode mode,
                            const QList<core::TranscriptTurn>& turns) {
    auto& writing = *writings_.at(session.id);
    writing.engine = makeEngine();
    const core::PromptBuilder::Mode prompt =
        mode == SummaryMode::summary ? core::PromptBuilder::Mode(core::PromptBuilder::Summary{})
                                     : core::PromptBuilder::Mode(core::PromptBuilder::PracticeFeedback{});
    const auto output =
        core::PromptBuilder::build(session, turns, prompt, writing.engine->contextTokenLimit(), std::nullopt);
    writing.check =
        writing.engine->availability([this, id = session.id, output](core::EngineAvailability availability) {
            if (!availability.isReady()) {
                endWriting(id, core::AnswerEngineError::unavailable(availability.reason()).description());
                return;
            }
            auto& current = *writings_.at(id);
            current.answer = current.engine->answer(
                output.request, [this, id, question = output.question, name = current.engine->name()](
                                    core::Expected<QString, core::AnswerStream::End> answer) {
                    if (!answer) {
                        const auto& error = answer.error().error;
                        endWriting(id, error ? error->description() : notesCancelledText);
                        return;
                    }
                    storeSummary(id, core::AIMessage{newID(), id, core::AIMessageKind::summary, question,
                                                     answer.value(), core::AIMessageStatus::complete, name,
                                                     std::nullopt, clock_.now()});
                });
        });
}

void AppModel::storeSummary(const QString& sessionID, const core::AIMessage& message) {
    // The new answer goes in before the old ones go, in one step: a failure keeps the old notes.
    const auto stored = database_->connection().transaction([&]() -> core::Expected<void, core::SQLiteError> {
        const auto old = database_->messages(sessionID);
        if (!old)
            return core::Unexpected{old.error()};
        if (auto saved = database_->saveMessage(message); !saved)
            return saved;
        for (const auto& earlier : *old) {
            if (earlier.kind != core::AIMessageKind::summary || earlier.id == message.id)
                continue;
            if (auto deleted = database_->deleteMessage(earlier.id); !deleted)
                return deleted;
        }
        return {};
    });
    if (!stored) {
        endWriting(sessionID, stored.error().description());
        return;
    }
    bumpDataRevision();
    emit messagesChanged(sessionID);
    endWriting(sessionID);
}

void AppModel::endWriting(const QString& sessionID, std::optional<QString> error) {
    if (error)
        show(*error, true);
    setSummarising(sessionID, false);
    auto node = writings_.extract(sessionID);
    if (node.empty())
        return;
    // This may run inside the engine's own report: its handles are let go on the next turn.
    std::shared_ptr<SummaryWriting> finished(std::move(node.mapped()));
    scheduler_.post([finished] {});
    for (const auto& done : finished->done)
        done();
}

void AppModel::exportSession(const core::Session& session, core::ExportFormat format) {
    const auto zone = QTimeZone::systemTimeZone();
    const auto text =
        core::SessionExporter::exportDocument(session, listOf(database_->segments(session.id)),
                                              listOf(database_->messages(session.id)), format, zone, clock_);
    if (!text) {
        show(QStringLiteral("The export failed: ") + text.error().description(), true);
        return;
    }
    const auto path = saveLocations_->choose(core::SessionExporter::suggestedFileName(session, format, zone));
    if (!path)
        return;
    if (auto written = core::AtomicFileWriter().write(*path, text->toUtf8(), 0666); !written) {
        show(QStringLiteral("The export failed: ") + written.error().description(), true);
        return;
    }
    show(QStringLiteral("Exported to ") + QFileInfo(*path).fileName());
}

void AppModel::copyTranscript(const core::Session& session) {
    QStringList lines;
    for (const auto& turn : storedTurns(session.id))
        lines.append(
            (turn.speaker == core::Speaker::them ? QStringLiteral("Them: ") : QStringLiteral("You: ")) +
            turn.text);
    clipboard_->setText(lines.join(u'\n'));
    show(QStringLiteral("Transcript copied"));
}

std::shared_ptr<core::LiveSession> AppModel::makeLive(const core::Session& session, bool practice) {
    const std::weak_ptr weak(self_);
    std::shared_ptr<core::ScreenCapturing> capturer;
    if (screenCapturers_)
        capturer = screenCapturers_([box = displayBox_] { return box->value(); });
    std::shared_ptr<core::VoiceOutput> voice;
    if (practice) {
        interviewerVoice();
        voice = interviewerVoice_;
    }
    return std::make_shared<core::LiveSession>(
        session,
        core::LiveSession::Dependencies{
            .settings = settings_,
            .database = database_,
            .clock = clock_,
            .scheduler = scheduler_,
            .engineProvider = [weak, this]() -> std::shared_ptr<core::AnswerEngine> {
                if (weak.lock())
                    return makeEngine();
                return engines_->onDevice();
            },
            .screenCapturer = std::move(capturer),
            .refinerProvider = [weak, this]() -> std::shared_ptr<core::TranscriptRefining> {
                if (weak.lock())
                    return makeRefiner();
                return nullptr;
            },
            .refinementAudio = {},
            .voice = std::move(voice),
            .audioBackend = audioBackend_,
        },
        core::LiveSession::Timing{.autoAnswerDelay = 0.9,
                                  .practiceSilenceDelay = 4,
                                  .practiceClarifyDelay = 2,
                                  .microphoneHoldOff = 0.6});
}

OverlayHost AppModel::makeOverlayHost(const QString& sessionID) {
    const std::weak_ptr weak(self_);
    return {
        .endSession = weakly(self_, [](AppModel& model) { model.endLive(); }),
        .openMainWindow = weakly(self_,
                                 [sessionID](AppModel& model) {
                                     model.setRoute(route::Review{sessionID});
                                     model.showMainWindow();
                                 }),
        .moveToNextScreen = weakly(self_, [](AppModel& model) { model.moveOverlayToNextScreen(); }),
        .languages =
            [weak] {
                if (auto self = weak.lock())
                    return (*self)->languages_;
                return QList<LanguageOption>();
            },
    };
}

void AppModel::noteOverlayDisplay() {
    displayBox_->setValue(overlay_ ? overlay_->displayID() : std::nullopt);
}

void AppModel::startLive(const QString& sessionID, bool captureAudio,
                         std::optional<core::PracticeSetup> practice, std::function<void()> done) {
    auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    if (live_) {
        if (live_->state().session().id == sessionID)
            live_->setHidden(false);
        else
            show(QStringLiteral("Another session is already live. End it first."), true);
        finish();
        return;
    }
    const auto session = this->session(sessionID);
    if (!session) {
        finish();
        return;
    }
    auto live = makeLive(*session, practice.has_value());
    if (overlays_)
        overlay_ = overlays_(*live, settings_, makeOverlayHost(sessionID));
    setLive(live);
    if (overlay_) {
        overlay_->show();
        // Once a run, on the overlay: the main window hides now. The desktop will not change.
        if (!overlay_->floats() && !saidOverlayCannotFloat_) {
            saidOverlayCannotFloat_ = true;
            live->show(overlayCannotFloatNotice);
        }
    }
    noteOverlayDisplay();
    refreshHotkeys();
    setRoute(route::Review{sessionID});
    hideMainWindow();
    live->start(captureAudio, std::move(practice), [weak = std::weak_ptr(self_), finish = std::move(finish)] {
        if (auto self = weak.lock())
            (*self)->reload();
        finish();
    });
}

void AppModel::endLive(std::function<void()> done) {
    if (!live_) {
        if (done)
            done();
        return;
    }
    if (endWaiters_) {
        if (done)
            endWaiters_->push_back(std::move(done));
        return;
    }
    endWaiters_.emplace();
    if (done)
        endWaiters_->push_back(std::move(done));
    const auto sessionID = live_->state().session().id;
    const auto& turns = live_->state().turns();
    const bool answered =
        live_->isPractice() && std::any_of(turns.begin(), turns.end(), [](const auto& turn) {
            return turn.speaker == core::Speaker::me && !turn.isVolatile;
        });
    const auto problems = live_->practiceProblemsGiven();
    live_->end(weakly(self_, [sessionID, answered, problems](AppModel& model) {
        model.finishEndLive(sessionID, answered, problems);
    }));
}

void AppModel::finishEndLive(const QString& sessionID, bool answered, const QStringList& problems) {
    // What the store refused until the end is lost with the session: the user is told what.
    const QString unsaved = live_->unsavedRecords();
    if (overlay_) {
        overlay_->close();
        overlay_.reset();
    }
    // The session may be reporting from inside its own ending: it is let go on the next turn.
    scheduler_.post([ended = live_] {});
    setLive(nullptr);
    refreshHotkeys();
    reload();
    setRoute(route::Review{sessionID});
    showMainWindow();
    if (!unsaved.isEmpty())
        show(unsaved, true);
    if (answered) {
        if (auto copy = session(sessionID)) {
            if (!problems.isEmpty())
                copy->briefing += QStringLiteral("\n\nCoding problem given in this practice interview:\n") +
                                  problems.join(QStringLiteral("\n\n"));
            generateSummary(*copy, SummaryMode::practiceFeedback);
        }
    }
    const auto waiters = std::move(*endWaiters_);
    endWaiters_.reset();
    for (const auto& waiter : waiters)
        waiter();
}

void AppModel::moveAnchor(int dx, int dy) {
    if (const auto next = core::moved(settings_.anchor(), dx, dy))
        settings_.snap(*next);
    else if (settings_.offsetX() != 0 || settings_.offsetY() != 0)
        settings_.snap(settings_.anchor());
}

void AppModel::handle(HotkeyAction action) {
    if (!live_ || live_->state().hasEnded())
        return;
    auto& live = *live_;
    switch (action) {
    case HotkeyAction::moveUp:
        return moveAnchor(0, 1);
    case HotkeyAction::moveDown:
        return moveAnchor(0, -1);
    case HotkeyAction::moveLeft:
        return moveAnchor(-1, 0);
    case HotkeyAction::moveRight:
        return moveAnchor(1, 0);
    case HotkeyAction::answer:
        return live.requestAnswer();
    case HotkeyAction::screenAnswer:
        noteOverlayDisplay();
        return live.requestScreenAnswer();
    case HotkeyAction::toggleChat:
        return live.toggleChat();
    case HotkeyAction::attachScreen:
        noteOverlayDisplay();
        return live.attachScreenToChat();
    case HotkeyAction::toggleHidden:
        return live.toggleHidden();
    case HotkeyAction::previousAnswer:
        return live.showPreviousAnswer();
    case HotkeyAction::nextAnswer:
        return live.showNextAnswer();
    case HotkeyAction::scrollUp:
        return live.scrollAnswer(core::ScrollDirection::up);
    case HotkeyAction::scrollDown:
        return live.scrollAnswer(core::ScrollDirection::down);
    case HotkeyAction::clearAnswers:
        return live.clearAnswers();
    case HotkeyAction::clearTranscript:
        return live.clearTranscript();
    }
}

void AppModel::refreshHotkeys() {
    const auto all = core::allCases<HotkeyAction>();
    hotkeys_->unregisterActions(QList<HotkeyAction>(all.begin(), all.end()));
    if (!live_ || !settings_.globalShortcutsEnabled()) {
        setUnregisteredShortcuts({});
        return;
    }
    auto failed = hotkeys_->registerActions(moveActions() + liveActions());
    setUnregisteredShortcuts(failed);
    if (failed.isEmpty())
        return;
    QStringList keys;
    for (const auto action : failed)
        keys.append(display(action));
    live_->show(QStringLiteral("Some shortcuts are in use by another app: ") +
                keys.join(QStringLiteral(", ")));
}

void AppModel::moveOverlayToNextScreen() {
    if (overlay_)
        overlay_->moveToNextScreen();
    // The window lands on its new screen after this turn of the loop.
    scheduler_.post(weakly(self_, [](AppModel& model) { model.noteOverlayDisplay(); }));
}

QVariantMap AppModel::overlayDiagnostics() const {
    if (!overlay_)
        return {{QStringLiteral("exists"), false}};
    return overlay_->diagnostics();
}

bool AppModel::writeOverlaySnapshot(const QString& path) const {
    if (!overlay_)
        return false;
    const auto image = overlay_->snapshot();
    if (image.isNull())
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace velmo::app
