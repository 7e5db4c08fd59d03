#pragma once

#include "Components/LanguageOption.h"
#include "Model/AppModelServices.h"
#include "Model/AppRoute.h"
#include "Model/Banner.h"
#include "Model/DisplayBox.h"
#include "Model/EngineSelector.h"
#include "Model/LiveOverlay.h"
#include "Model/Navigator.h"
#include "Model/SessionDraft.h"
#include "Model/SessionLibrary.h"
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
    static constexpr double engineCheckDelay = EngineSelector::checkDelay;
    static inline const QString signInReason = EngineSelector::signInReason;
    static inline const QString overlayCannotFloatNotice =
        QStringLiteral("The overlay can't float above other windows or let clicks through on this "
                       "desktop (it needs X11), so it opens as a normal window.");

    explicit AppModel(AppModelServices services, QObject* parent = nullptr);
    ~AppModel() override;

    core::AppSettings& settings() const { return settings_; }
    const core::AppConfig& config() const { return config_; }
    const std::shared_ptr<core::Database>& database() const { return database_; }
    SessionLibrary& library() { return library_; }
    Permissions& permissions() const { return *permissions_; }
    HotkeyManager& hotkeys() const { return *hotkeys_; }
    MeetingMonitor& meetingMonitor() const { return *meetingMonitor_; }
    const std::optional<QString>& directKey() const { return engines_.directKey(); }
    EngineSelector& engines() { return engines_; }
    AccountModel* account() const { return account_; }
    // The desktop's clipboard, for screens that copy text of their own.
    TextClipboard& clipboard() const { return *clipboard_; }
    // The time the model goes by, for screens that date what they store or show.
    const core::Clock& clock() const { return clock_; }

    // The library's lists; session(id) has the whole record.
    const std::vector<core::Session>& sessions() const { return library_.sessions(); }
    const std::vector<core::SavedBackground>& backgrounds() const { return library_.backgrounds(); }
    Navigator& navigator() { return navigator_; }
    const AppRoute& route() const { return navigator_.route(); }
    void setRoute(AppRoute route) { navigator_.setRoute(std::move(route)); }
    // The editor's draft, field by field.
    SessionDraft& sessionDraft() { return draft_; }
    const core::Session& draft() const { return draft_.session(); }
    void setDraft(core::Session draft) { draft_.replace(std::move(draft)); }
    bool draftIsNew() const { return draft_.isNew(); }
    // The running live or practice session, if any.
    core::LiveSession* live() const { return live_.get(); }
    void setLive(std::shared_ptr<core::LiveSession> live);
    const std::optional<Banner>& banner() const { return banner_; }
    const QList<LanguageOption>& languages() const { return languages_; }
    void setLanguages(QList<LanguageOption> languages);
    const std::optional<core::EngineAvailability>& engineStatus() const { return engines_.engineStatus(); }
    const QList<HotkeyAction>& unregisteredShortcuts() const { return unregisteredShortcuts_; }
    // What the last registration of the global shortcuts could not grab.
    void setUnregisteredShortcuts(QList<HotkeyAction> actions);
    const std::optional<QString>& detectedMeetingApp() const { return detectedMeetingApp_; }
    const QSet<QString>& summarising() const { return summarising_; }
    quint64 dataRevision() const { return library_.dataRevision(); }

    // Assigned by the application right after construction; the model only calls them.
    std::function<void()> showMainWindow = [] {};
    std::function<void()> hideMainWindow = [] {};
    std::function<void()> applyWindowPrivacy = [] {};
    std::function<void(const std::optional<QString>& appName)> onMeetingPrompt =
        [](const std::optional<QString>&) {};

    void reload() { library_.reload(); }
    // The live copy when that session is running, else the stored one.
    std::optional<core::Session> session(const QString& id) const;

    void beginNewSession(core::SessionKind kind, const QString& title) {
        navigator_.beginNewSession(kind, title);
    }
    void beginEditing(const core::Session& session) { navigator_.beginEditing(session); }
    void saveDraft();
    void cancelEditing() { navigator_.cancelEditing(); }
    void open(const core::Session& session) { navigator_.open(session); }
    void deleteSession(const core::Session& session);
    void duplicate(const core::Session& session);
    void eraseAllData();
    // Stores the background updated now, as a new record when it has no identifier yet.
    core::Expected<core::SavedBackground, core::SQLiteError> saveBackground(core::SavedBackground background);
    void show(const QString& text, bool isError = false);

    std::shared_ptr<core::AnswerEngine> makeEngine() const { return engines_.makeEngine(); }
    std::shared_ptr<core::TranscriptRefining> makeRefiner() const { return engines_.makeRefiner(); }
    std::shared_ptr<core::SpeechSynthesizing> makeSpeechSynthesizer() const {
        return engines_.makeSpeechSynthesizer();
    }
    bool needsSignIn() const { return engines_.needsSignIn(); }
    void refreshEngineStatus() { engines_.refreshEngineStatus(); }
    InterviewerVoice& interviewerVoice() { return *engines_.interviewerVoice(); }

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
    void liveChanged();
    void bannerChanged();
    void languagesChanged();
    void unregisteredShortcutsChanged();
    void detectedMeetingAppChanged();
    void summarisingChanged();
    // Any change of the sign-in model.
    void accountChanged();
    // The stored answers of the session changed.
    void messagesChanged(const QString& sessionID);
    void dataRevisionChanged();

private:
    void setBanner(std::optional<Banner> banner);
    void setDetectedMeetingApp(std::optional<QString> appName);
    void subscribe();
    void loadLanguages();
    QList<core::TranscriptTurn> storedTurns(const QString& sessionID) const;
    void setSummarising(const QString& sessionID, bool writing);
    std::shared_ptr<core::LiveSession> makeLive(const core::Session& session, bool practice);
    OverlayActions makeOverlayActions(const QString& sessionID);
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

    EngineSelector engines_;
    SessionLibrary library_;
    SessionDraft draft_;
    Navigator navigator_;
    bool saidOverlayCannotFloat_ = false;
    std::shared_ptr<core::LiveSession> live_;
    std::unique_ptr<LiveOverlay> overlay_;
    // Set while the running session is ending: whoever waits for that ending.
    std::optional<std::vector<std::function<void()>>> endWaiters_;
    std::optional<Banner> banner_;
    QList<LanguageOption> languages_;
    QList<HotkeyAction> unregisteredShortcuts_;
    std::optional<QString> detectedMeetingApp_;
    QSet<QString> summarising_;

    core::Timer bannerTimer_;
    // The notes being written, by session id.
    struct SummaryWriting;
    std::map<QString, std::unique_ptr<SummaryWriting>> writings_;
    // Lets posted work find out that the model is gone.
    std::shared_ptr<AppModel*> self_;
};

} // namespace velmo::app
