#pragma once

#include "Components/LanguageOption.h"
#include "Model/AppModelServices.h"
#include "Model/AppRoute.h"
#include "Model/Banner.h"
#include "Model/DisplayBox.h"
#include "Model/LiveOverlay.h"
#include "Model/SummaryMode.h"
#include "Services/HotkeyAction.h"
#include "Services/InterviewerVoice.h"

#include <AI/EngineAvailability.h>
#include <Export/ExportFormat.h>
#include <Live/LiveSession.h>
#include <Meeting/MeetingDetectionEvent.h>
#include <Models/PracticeSetup.h>
#include <Models/SavedBackground.h>
#include <Models/Session.h>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <Runtime/Timer.h>
#include <Speech/TranscriptRefining.h>
#include <Transcript/TranscriptTurn.h>
#include <Voice/SpeechSynthesizing.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::app {

// The one controller of the application: the state every screen reads, the services it owns and
// the session operations. Main thread only; each published field has a getter and a change signal
// emitted after the value changed.
class AppModel final : public QObject {
    Q_OBJECT

public:
    static constexpr double bannerDuration = 3.0;
    static constexpr double errorBannerDuration = 6.0;
    // Quiet after the last engine or sign-in change before the engine is checked again.
    static constexpr double engineCheckDelay = 0.4;
    static inline const QString signInReason = QStringLiteral("Sign in to use TalkZaffo AI.");
    static inline const QString notesCancelledText =
        QStringLiteral("Writing the notes was stopped before it finished. The earlier notes are kept.");
    static inline const QString overlayCannotFloatNotice =
        QStringLiteral("The overlay can't float above other windows or let clicks through on this "
                       "desktop (it needs X11), so it opens as a normal window.");

    explicit AppModel(AppModelServices services, QObject* parent = nullptr);
    ~AppModel() override;

    core::AppSettings& settings() const { return settings_; }
    const core::AppConfig& config() const { return config_; }
    const std::shared_ptr<core::Database>& database() const { return database_; }
    Permissions& permissions() const { return *permissions_; }
    HotkeyManager& hotkeys() const { return *hotkeys_; }
    MeetingMonitor& meetingMonitor() const { return *meetingMonitor_; }
    const std::optional<QString>& directKey() const { return directKey_; }
    AccountModel* account() const { return account_; }
    // The desktop's clipboard, for screens that copy text of their own.
    TextClipboard& clipboard() const { return *clipboard_; }
    // The time the model goes by, for screens that date what they store or show.
    const core::Clock& clock() const { return clock_; }

    // Every stored session, without the long texts (background, briefing, extra instructions);
    // session(id) has the whole record, and the operations below read it themselves.
    const std::vector<core::Session>& sessions() const { return sessions_; }
    const std::vector<core::SavedBackground>& backgrounds() const { return backgrounds_; }
    const AppRoute& route() const { return route_; }
    void setRoute(AppRoute route);
    const core::Session& draft() const { return draft_; }
    void setDraft(core::Session draft);
    bool draftIsNew() const { return draftIsNew_; }
    // The running live or practice session, if any.
    core::LiveSession* live() const { return live_.get(); }
    void setLive(std::shared_ptr<core::LiveSession> live);
    const std::optional<Banner>& banner() const { return banner_; }
    const QList<LanguageOption>& languages() const { return languages_; }
    void setLanguages(QList<LanguageOption> languages);
    const std::optional<core::EngineAvailability>& engineStatus() const { return engineStatus_; }
    const QList<HotkeyAction>& unregisteredShortcuts() const { return unregisteredShortcuts_; }
    // What the last registration of the global shortcuts could not grab.
    void setUnregisteredShortcuts(QList<HotkeyAction> actions);
    const std::optional<QString>& detectedMeetingApp() const { return detectedMeetingApp_; }
    const QSet<QString>& summarising() const { return summarising_; }
    // Rises with every store of sessions, segments, answers or backgrounds the model knows of
    // (its own changes, reloads after a screen's, and the end of a live session's run), so readers
    // of the database can keep what they read until it moves.
    quint64 dataRevision() const { return dataRevision_; }

    // Assigned by the application right after construction; the model only calls them.
    std::function<void()> showMainWindow = [] {};
    std::function<void()> hideMainWindow = [] {};
    std::function<void()> applyWindowPrivacy = [] {};
    std::function<void(const std::optional<QString>& appName)> onMeetingPrompt =
        [](const std::optional<QString>&) {};

    // Reads both lists again; a list that cannot be read becomes empty.
    void reload();
    // The live copy when that session is running, else the stored one.
    std::optional<core::Session> session(const QString& id) const;

    void beginNewSession(core::SessionKind kind, const QString& title);
    void beginEditing(const core::Session& session);
    void saveDraft();
    void cancelEditing();
    void open(const core::Session& session);
    void deleteSession(const core::Session& session);
    void duplicate(const core::Session& session);
    void eraseAllData();
    // Stores the background updated now, as a new record when it has no identifier yet, then
    // reloads both lists whether or not it was stored.
    core::Expected<core::SavedBackground, core::SQLiteError> saveBackground(core::SavedBackground background);
    void show(const QString& text, bool isError = false);

    // A new engine, refiner or synthesizer for the preferences and sign-in of this moment.
    std::shared_ptr<core::AnswerEngine> makeEngine() const;
    std::shared_ptr<core::TranscriptRefining> makeRefiner() const;
    std::shared_ptr<core::SpeechSynthesizing> makeSpeechSynthesizer() const;
    // The cloud engine is chosen and nothing lets it be used: only the sign-in screen is shown.
    bool needsSignIn() const;
    // Checks the chosen engine and publishes the result, unless a newer check started meanwhile.
    void refreshEngineStatus();
    // Created on first use.
    InterviewerVoice& interviewerVoice();

    // One live session at a time: starting the running one again only shows its overlay again.
    // `done` runs once the session has started (at once when nothing was started).
    void startLive(const QString& sessionID, bool captureAudio, std::optional<core::PracticeSetup> practice,
                   std::function<void()> done = {});
    // Ends the running session; calls made while it is ending share that one ending. `done` runs
    // once it has ended and the main window shows its review.
    void endLive(std::function<void()> done = {});
    // Performs one global shortcut of the running session.
    void handle(HotkeyAction action);
    // Registers the shortcuts while a session runs and the preference allows, else releases them.
    void refreshHotkeys();
    void moveOverlayToNextScreen();
    LiveOverlay* overlay() const { return overlay_.get(); }
    // The overlay's diagnostics, or only "exists" = false without one.
    QVariantMap overlayDiagnostics() const;
    // Writes the overlay's content as PNG; false when there is none or writing failed.
    bool writeOverlaySnapshot(const QString& path) const;
    const std::shared_ptr<DisplayBox>& displayBox() const { return displayBox_; }

    void setMeetingDetection(bool on);
    void handle(const core::MeetingDetectionEvent& event);
    void startSessionForDetectedMeeting();
    // Clears the detected meeting and closes its prompt; nothing when none is detected.
    void dismissMeetingPrompt();

    // Writes the session's notes, or its practice feedback, from its stored transcript; without a
    // mode, what its last stored summary was. One writing per session at a time; `done` runs when
    // it is over, written or not.
    void generateSummary(const core::Session& session, std::optional<SummaryMode> mode = std::nullopt,
                         std::function<void()> done = {});
    // Asks where to save and writes the session there.
    void exportSession(const core::Session& session, core::ExportFormat format);
    // "Them: " or "You: " and the turn's text, a line per turn.
    void copyTranscript(const core::Session& session);

signals:
    void sessionsChanged();
    void backgroundsChanged();
    void routeChanged();
    void draftChanged();
    void draftIsNewChanged();
    void liveChanged();
    void bannerChanged();
    void languagesChanged();
    void engineStatusChanged();
    void unregisteredShortcutsChanged();
    void detectedMeetingAppChanged();
    void summarisingChanged();
    // Any change of the sign-in model.
    void accountChanged();
    // The stored answers of the session changed.
    void messagesChanged(const QString& sessionID);
    void dataRevisionChanged();

private:
    core::Session freshSession(core::SessionKind kind, const QString& title, const QString& language,
                               core::AnswerLength length) const;
    AppRoute pageOf(const core::Session& session) const;
    void setDraftIsNew(bool isNew);
    void setBanner(std::optional<Banner> banner);
    void setDetectedMeetingApp(std::optional<QString> appName);
    void subscribe();
    void scheduleEngineCheck();
    void setEngineStatus(core::EngineAvailability status);
    std::optional<QString> accessToken() const;
    void loadLanguages();
    QList<core::TranscriptTurn> storedTurns(const QString& sessionID) const;
    void setSummarising(const QString& sessionID, bool writing);
    void bumpDataRevision();
    std::shared_ptr<core::LiveSession> makeLive(const core::Session& session, bool practice);
    OverlayHost makeOverlayHost(const QString& sessionID);
    void noteOverlayDisplay();
    void finishEndLive(const QString& sessionID, bool answered, const QStringList& problems);
    void moveAnchor(int dx, int dy);
    void writeSummary(const core::Session& session, SummaryMode mode,
                      const QList<core::TranscriptTurn>& turns);
    void storeSummary(const QString& sessionID, const core::AIMessage& message);
    void endWriting(const QString& sessionID, std::optional<QString> error = std::nullopt);

    core::AppSettings& settings_;
    std::shared_ptr<core::Database> database_;
    core::AppConfig config_;
    AccountModel* account_;
    std::optional<QString> directKey_;
    std::shared_ptr<EngineFactory> engines_;
    std::shared_ptr<SpeechPlayer> speechPlayer_;
    std::shared_ptr<SystemVoice> systemVoice_;
    std::shared_ptr<InterviewerVoice> interviewerVoice_;
    std::shared_ptr<SaveLocationChooser> saveLocations_;
    std::shared_ptr<TextClipboard> clipboard_;
    std::shared_ptr<const core::SpeechRecognizer> speechRecognizer_;
    std::unique_ptr<Permissions> permissions_;
    std::unique_ptr<HotkeyManager> hotkeys_;
    std::unique_ptr<MeetingMonitor> meetingMonitor_;
    const core::Clock& clock_;
    core::Scheduler& scheduler_;
    std::shared_ptr<core::LiveAudioBackend> audioBackend_;
    LiveOverlayFactory overlays_;
    std::function<std::shared_ptr<core::ScreenCapturing>(std::function<std::optional<quint32>()>)>
        screenCapturers_;
    std::shared_ptr<DisplayBox> displayBox_ = std::make_shared<DisplayBox>();

    std::vector<core::Session> sessions_;
    std::vector<core::SavedBackground> backgrounds_;
    AppRoute route_ = route::Sessions{};
    core::Session draft_;
    bool draftIsNew_ = true;
    bool saidOverlayCannotFloat_ = false;
    std::shared_ptr<core::LiveSession> live_;
    std::unique_ptr<LiveOverlay> overlay_;
    // Set while the running session is ending: whoever waits for that ending.
    std::optional<std::vector<std::function<void()>>> endWaiters_;
    std::optional<Banner> banner_;
    QList<LanguageOption> languages_;
    std::optional<core::EngineAvailability> engineStatus_;
    QList<HotkeyAction> unregisteredShortcuts_;
    std::optional<QString> detectedMeetingApp_;
    QSet<QString> summarising_;
    quint64 dataRevision_ = 0;

    core::Timer bannerTimer_;
    core::Timer engineCheckTimer_;
    std::shared_ptr<core::AnswerEngine> checkedEngine_;
    core::Timer engineAvailability_;
    // Numbers the engine checks; only the newest may publish.
    quint64 engineCheck_ = 0;
    std::optional<QString> checkedUserID_;
    // The notes being written, by session id.
    struct SummaryWriting;
    std::map<QString, std::unique_ptr<SummaryWriting>> writings_;
    // Lets posted work find out that the model is gone.
    std::shared_ptr<AppModel*> self_;
};

} // namespace velmo::app
