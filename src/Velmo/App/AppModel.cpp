/*
 * Holds the application's state and changes it through setters that emit a signal when the value
 * differs. User actions on sessions follow one path: write to the database, reload the lists, then
 * move the route or show a banner. Engine, refiner and voice are built on demand from the
 * settings, with a direct key taking precedence over the account's token. Work that finishes later
 * reaches the model through a weak handle or a check number, so late results are dropped.
 */
#include "App/AppModel.h"

#include <AI/CloudAI.h>
#include <AI/OpenRouter.h>
#include <Models/AnswerFormat.h>
#include <Models/AnswerTone.h>
#include <Models/SessionStatus.h>
#include <QUuid>
#include <Speech/OpenRouterTranscriber.h>
#include <Voice/OpenRouterSpeech.h>

namespace velmo::app {

namespace {

QString newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Wraps an action so that it does nothing once the model is gone. The handle is a shared pointer
// to a cell holding the model's address, and the destructor drops it, after which lock() fails.
// The lock keeps the cell alive, not the model, so the wrapped action must run on the model's own
// thread. A value returned by the action is discarded.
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
      permissions_(std::move(services.permissions)), hotkeys_(std::move(services.hotkeys)),
      meetingMonitor_(std::move(services.meetingMonitor)), clock_(services.clock),
      scheduler_(services.scheduler), self_(std::make_shared<AppModel*>(this)) {
    // A placeholder, so that the draft is a complete session before the editor is first opened;
    // beginNewSession() replaces it using the preferred language and length.
    draft_ = freshSession(core::SessionKind::interview, QString(), QStringLiteral("en-US"),
                          core::AnswerLength::balanced);
    // An empty key counts as no key. From here on a set directKey_ is enough to choose the direct
    // path.
    if (services.directKey && !services.directKey->isEmpty())
        directKey_ = std::move(services.directKey);
    settings_.apply(config_, directKey_.has_value() || account_);
    (void)database_->closeInterruptedSessions(clock_.now());
    // Has to follow the closing of interrupted sessions, or the list would still show their old
    // status.
    reload();
    // The handler is in place before subscribe(), which arranges for the monitor to start, so the
    // first event already finds it.
    meetingMonitor_->setOnEvent(weakly(
        self_, [](AppModel& model, const core::MeetingDetectionEvent& event) { model.handle(event); }));
    subscribe();
}

// Dropping the handle first turns the pending weak callbacks into no-ops. The handler is then
// removed before the monitor stops, so that stopping it can't report an event to a model being
// torn down.
AppModel::~AppModel() {
    self_.reset();
    meetingMonitor_->setOnEvent({});
    meetingMonitor_->stop();
}

void AppModel::subscribe() {
    // Posts the action instead of running it inside the settings' signal. The action reads the
    // setting when it runs: if detection is switched on and off before the scheduler gets to it,
    // both posted runs see off.
    auto later = [this](auto action) {
        return [this, action = weakly(self_, action)] { scheduler_.post(action); };
    };
    const auto followMeetingDetection =
        later([](AppModel& model) { model.setMeetingDetection(model.settings_.detectMeetings()); });
    // Called once by hand, since the signal reports only later changes.
    followMeetingDetection();
    connect(&settings_, &core::AppSettings::detectMeetingsChanged, this, followMeetingDetection);
    connect(&settings_, &core::AppSettings::hideFromScreenShareChanged, this,
            later([](AppModel& model) { model.applyWindowPrivacy(); }));

    scheduleEngineCheck();
    connect(&settings_, &core::AppSettings::engineChanged, this, &AppModel::scheduleEngineCheck);
    for (auto signal : {&core::AppSettings::serverBaseURLChanged, &core::AppSettings::serverModelChanged,
                        &core::AppSettings::openRouterModelChanged})
        connect(&settings_, signal, this, &AppModel::scheduleEngineCheck);
    if (account_) {
        // The user is compared, not the token. A renewed token for the same user therefore starts
        // no check, while signing in, signing out or switching users does.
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

// Waits for engineCheckDelay before checking. Should two checks still follow each other, the
// number in refreshEngineStatus() lets only the newer one report.
void AppModel::scheduleEngineCheck() {
    engineCheckTimer_ = scheduler_.singleShot(engineCheckDelay, [this] { refreshEngineStatus(); });
}

void AppModel::setEngineStatus(core::EngineAvailability status) {
    if (engineStatus_ == status)
        return;
    engineStatus_ = std::move(status);
    emit engineStatusChanged();
}

// Gives the token as the account holds it now, without renewing it. Nothing comes back when there
// is no account or nobody is signed in.
std::optional<QString> AppModel::accessToken() const {
    if (account_ && account_->auth())
        return account_->auth()->accessToken;
    return std::nullopt;
}

// Builds an engine from the settings as they are at the call, so a later change needs a new one.
// On-device and server engines use neither the key nor the account.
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
    // Reached also when nobody is signed in, so the configuration may lack a usable token;
    // needsSignIn() tells callers about that case.
    return engines_->openAICompatible(
        core::CloudAI::configuration(config_.cloud, accessToken().value_or(QString()), true));
}

// Null means the transcript is not refined: the preference is off, the engine isn't the cloud one,
// or there is neither a key nor a token. The token is copied in at this point, so a refiner keeps
// the one it was made with.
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

// Chooses key before token as makeRefiner() does, and returns null when the cloud voice can't be
// used.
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

// Also true when the cloud engine is chosen but no account exists at all.
bool AppModel::needsSignIn() const {
    return settings_.engine() == core::EngineChoice::cloud && !directKey_ &&
           !(account_ && account_->isSignedIn());
}

// Each run takes a new number, and every later step compares its own with the current one. If
// check 4 waits for a token and an engine change starts check 5, the token for 4 arrives, finds 4
// != 5 and stops there, so an old engine's result can't overwrite the new one's.
void AppModel::refreshEngineStatus() {
    const auto check = ++engineCheck_;
    engineAvailability_.cancel();
    auto probe = [this, check] {
        if (check != engineCheck_)
            return;
        // Kept in a member because the answer may come after this function has returned, and the
        // engine has to live until then.
        checkedEngine_ = makeEngine();
        engineAvailability_ =
            checkedEngine_->availability([this, check](core::EngineAvailability availability) {
                if (check == engineCheck_)
                    setEngineStatus(std::move(availability));
            });
    };
    // These choices don't depend on the account, so the probe starts without asking for a token.
    if (settings_.engine() != core::EngineChoice::cloud || directKey_) {
        probe();
        return;
    }
    if (!account_) {
        setEngineStatus(core::EngineAvailability::unavailable(signInReason));
        return;
    }
    // The token may arrive after the model is gone or after a newer check began; weakly() covers
    // the first case and the number the second.
    account_->freshToken(weakly(self_, [check, probe](AppModel& model, const std::optional<QString>& token) {
        if (check != model.engineCheck_)
            return;
        if (!token)
            model.setEngineStatus(core::EngineAvailability::unavailable(signInReason));
        else
            probe();
    }));
}

// Built on first use and shared afterwards. It receives a factory rather than a synthesizer, so a
// change of engine, key or sign-in takes effect the next time the factory is called.
InterviewerVoice& AppModel::interviewerVoice() {
    if (!interviewerVoice_) {
        interviewerVoice_ = std::make_unique<InterviewerVoice>(
            scheduler_,
            [weak = std::weak_ptr(self_)]() -> std::shared_ptr<core::SpeechSynthesizing> {
                // Written out instead of using weakly(), which would lose the returned
                // synthesizer.
                if (auto self = weak.lock())
                    return (*self)->makeSpeechSynthesizer();
                return nullptr;
            },
            speechPlayer_, systemVoice_);
    }
    return *interviewerVoice_;
}

// The value is stored before the signal goes out, so a listener that reads the model sees the new
// route. The setters below keep the same order.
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
    emit liveChanged();
}

// Unlike the other setters this one doesn't compare, so listeners are told even when the list is
// the same.
void AppModel::setLanguages(QList<LanguageOption> languages) {
    languages_ = std::move(languages);
    emit languagesChanged();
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

// Only builds the record; nothing is stored until a caller passes it to saveSession().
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

// A session that is ready opens on the connect page; any other status leads to its review.
AppRoute AppModel::pageOf(const core::Session& session) const {
    if (session.status == core::SessionStatus::ready)
        return route::Connect{session.id};
    return route::Review{session.id};
}

// A failed read leaves an empty list, not the previous one, and both signals are emitted either
// way. The actions below call this even after a failed write, so the lists show what the database
// really holds.
void AppModel::reload() {
    auto stored = database_->sessions();
    sessions_ = stored ? std::move(stored).value() : std::vector<core::Session>{};
    emit sessionsChanged();
    auto saved = database_->backgrounds();
    backgrounds_ = saved ? std::move(saved).value() : std::vector<core::SavedBackground>{};
    emit backgroundsChanged();
}

// The live session is looked up first, because its record can be newer than the list, which dates
// from the last reload.
std::optional<core::Session> AppModel::session(const QString& id) const {
    if (live_ && live_->state().session().id == id)
        return live_->state().session();
    for (const auto& session : sessions_)
        if (session.id == id)
            return session;
    return std::nullopt;
}

// The draft and its flag are set before the route, so an editor opened by the route change finds
// them ready. The draft stays in memory until saveDraft().
void AppModel::beginNewSession(core::SessionKind kind, const QString& title) {
    setDraft(freshSession(kind, title, settings_.defaultLanguage(), settings_.defaultAnswerLength()));
    setDraftIsNew(true);
    setRoute(route::Editor{});
}

void AppModel::beginEditing(const core::Session& session) {
    setDraft(session);
    setDraftIsNew(false);
    setRoute(route::Editor{});
}

void AppModel::saveDraft() {
    // On failure the route and the draft are left alone, so the user's edits stay in the editor
    // for another try.
    if (auto saved = database_->saveSession(draft_); !saved) {
        show(QStringLiteral("The session could not be saved: ") + saved.error().description(), true);
        return;
    }
    if (live_ && live_->state().session().id == draft_.id) {
        // The draft was copied when editing began, and the session may have started since. Status
        // and times are therefore kept from the live record: a draft copied while ready would
        // otherwise set a running session back to ready.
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

// A new draft has no stored session to return to, so it leads to the list. The draft is not
// cleared; the next begin call replaces it.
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
    // The running session still uses this record, so it has to be ended first.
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
    // The route moves only if it points at the deleted session: deleting A from its own page leads
    // to the list, while deleting B leaves A's page open.
    const bool showsIt =
        route_ == AppRoute{route::Connect{session.id}} || route_ == AppRoute{route::Review{session.id}};
    if (showsIt)
        setRoute(route::Sessions{});
    show(QStringLiteral("Session deleted"));
}

// Copies the setup but not the run: the id and creation time are new, the status is ready and the
// start and end are cleared. A session displayed as "Interview" becomes "Interview (copy)".
void AppModel::duplicate(const core::Session& session) {
    auto copy = session;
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
    // The current page may belong to a session that has just been erased, so the route returns to
    // the list.
    setRoute(route::Sessions{});
    show(QStringLiteral("All sessions and saved backgrounds were erased"));
}

void AppModel::show(const QString& text, bool isError) {
    // Each banner gets an id of its own, which tells apart two that carry the same text.
    setBanner(Banner{QUuid::createUuid(), text, isError});
    bannerTimer_ =
        scheduler_.singleShot(isError ? errorBannerDuration : bannerDuration,
                              weakly(self_, [](AppModel& model) { model.setBanner(std::nullopt); }));
}

// Does nothing when no meeting is pending, so callers needn't check first and the prompt isn't
// closed twice.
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
    // A stopped monitor won't report the end of the call, so a prompt that is still up is
    // withdrawn here.
    meetingMonitor_->stop();
    dismissMeetingPrompt();
}

// A meeting that starts during a live session is ignored and not remembered. Any other kind counts
// as the end: the prompt goes, and a live session gets a notice but keeps running until the user
// ends it.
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
    // Copied first, because dismissing the prompt clears the member. Without a name the title
    // falls back to "Meeting call".
    const auto appName = detectedMeetingApp_;
    dismissMeetingPrompt();
    const auto title = appName.value_or(QStringLiteral("Meeting")) + QStringLiteral(" call");
    const auto session = freshSession(core::SessionKind::meeting, title, settings_.defaultLanguage(),
                                      settings_.defaultAnswerLength());
    const auto saved = database_->saveSession(session);
    reload();
    // Shown before the result is checked, so that an error banner is visible too.
    showMainWindow();
    if (!saved) {
        show(QStringLiteral("The session could not be saved: ") + saved.error().description(), true);
        return;
    }
    setRoute(route::Connect{session.id});
}

} // namespace velmo::app
