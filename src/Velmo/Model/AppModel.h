#pragma once

#include "Components/LanguageOption.h"
#include "Model/AppModelServices.h"
#include "Model/AppRoute.h"
#include "Model/Banner.h"
#include "Model/BannerBoard.h"
#include "Model/DisplayBox.h"
#include "Model/EngineSelector.h"
#include "Model/LiveController.h"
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
    static constexpr double bannerDuration = BannerBoard::bannerDuration;
    static constexpr double errorBannerDuration = BannerBoard::errorBannerDuration;
    static constexpr double engineCheckDelay = EngineSelector::checkDelay;
    static inline const QString signInReason = EngineSelector::signInReason;
    static inline const QString notesCancelledText =
        QStringLiteral("Writing the notes was stopped before it finished. The earlier notes are kept.");
    static inline const QString overlayCannotFloatNotice = LiveController::overlayCannotFloatNotice;

    explicit AppModel(AppModelServices services, QObject* parent = nullptr);
    ~AppModel() override;

    core::AppSettings& settings() const { return settings_; }
    const core::AppConfig& config() const { return config_; }
    const std::shared_ptr<core::Database>& database() const { return database_; }
    SessionLibrary& library() { return library_; }
    Permissions& permissions() const { return *permissions_; }
    HotkeyManager& hotkeys() const { return liveController_.hotkeys(); }
    MeetingMonitor& meetingMonitor() const { return liveController_.meetingMonitor(); }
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
    LiveController& liveController() { return liveController_; }
    // The running live or practice session, if any.
    core::LiveSession* live() const { return liveController_.live(); }
    void setLive(std::shared_ptr<core::LiveSession> live) { liveController_.setLive(std::move(live)); }
    BannerBoard& banners() { return banners_; }
    const std::optional<Banner>& banner() const { return banners_.banner(); }
    const QList<LanguageOption>& languages() const { return languages_; }
    void setLanguages(QList<LanguageOption> languages);
    const std::optional<core::EngineAvailability>& engineStatus() const { return engines_.engineStatus(); }
    const QList<HotkeyAction>& unregisteredShortcuts() const {
        return liveController_.unregisteredShortcuts();
    }
    // What the last registration of the global shortcuts could not grab.
    void setUnregisteredShortcuts(QList<HotkeyAction> actions) {
        liveController_.setUnregisteredShortcuts(std::move(actions));
    }
    const std::optional<QString>& detectedMeetingApp() const { return liveController_.detectedMeetingApp(); }
    const QSet<QString>& summarising() const { return summarising_; }
    quint64 dataRevision() const { return library_.dataRevision(); }

    void reload() { library_.reload(); }
    // The live copy when that session is running, else the stored one.
    std::optional<core::Session> session(const QString& id) const { return liveController_.session(id); }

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
    void show(const QString& text, bool isError = false) { banners_.show(text, isError); }

    std::shared_ptr<core::AnswerEngine> makeEngine() const { return engines_.makeEngine(); }
    std::shared_ptr<core::TranscriptRefining> makeRefiner() const { return engines_.makeRefiner(); }
    std::shared_ptr<core::SpeechSynthesizing> makeSpeechSynthesizer() const {
        return engines_.makeSpeechSynthesizer();
    }
    bool needsSignIn() const { return engines_.needsSignIn(); }
    void refreshEngineStatus() { engines_.refreshEngineStatus(); }
    InterviewerVoice& interviewerVoice() { return *engines_.interviewerVoice(); }

    // The live controller's operations (see there).
    void startLive(const QString& sessionID, bool captureAudio, std::optional<core::PracticeSetup> practice,
                   std::function<void()> done = {}) {
        liveController_.startLive(sessionID, captureAudio, std::move(practice), std::move(done));
    }
    void endLive(std::function<void()> done = {}) { liveController_.endLive(std::move(done)); }
    void handle(HotkeyAction action) { liveController_.handle(action); }
    void refreshHotkeys() { liveController_.refreshHotkeys(); }
    void moveOverlayToNextScreen() { liveController_.moveOverlayToNextScreen(); }
    LiveOverlay* overlay() const { return liveController_.overlay(); }
    QVariantMap overlayDiagnostics() const { return liveController_.overlayDiagnostics(); }
    bool writeOverlaySnapshot(const QString& path) const {
        return liveController_.writeOverlaySnapshot(path);
    }
    const std::shared_ptr<DisplayBox>& displayBox() const { return liveController_.displayBox(); }
    void setMeetingDetection(bool on) { liveController_.setMeetingDetection(on); }
    void handle(const core::MeetingDetectionEvent& event) { liveController_.handle(event); }
    void startSessionForDetectedMeeting() { liveController_.startSessionForDetectedMeeting(); }
    void dismissMeetingPrompt() { liveController_.dismissMeetingPrompt(); }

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
    // For the application's windows.
    void mainWindowWanted();
    void mainWindowHideWanted();
    // The desktop's screen-share hiding preference changed.
    void windowPrivacyWanted();
    // The meeting prompt for the app, or none to close it.
    void meetingPromptWanted(const std::optional<QString>& appName);

private:
    void subscribe();
    void loadLanguages();
    QList<core::TranscriptTurn> storedTurns(const QString& sessionID) const;
    void setSummarising(const QString& sessionID, bool writing);
    OverlayHost makeOverlayHost(const QString& sessionID);
    void showMainWindow() { emit mainWindowWanted(); }
    void writeSummary(const core::Session& session, SummaryMode mode,
                      const QList<core::TranscriptTurn>& turns);
    void endWriting(const QString& sessionID, std::optional<QString> error = std::nullopt);

    core::AppSettings& settings_;
    std::shared_ptr<core::Database> database_;
    core::AppConfig config_;
    AccountModel* account_;
    std::shared_ptr<SaveLocationChooser> saveLocations_;
    std::shared_ptr<TextClipboard> clipboard_;
    std::shared_ptr<const core::SpeechRecognizer> speechRecognizer_;
    std::unique_ptr<Permissions> permissions_;
    const core::Clock& clock_;
    core::Scheduler& scheduler_;

    BannerBoard banners_;
    EngineSelector engines_;
    SessionLibrary library_;
    SessionDraft draft_;
    Navigator navigator_;
    LiveController liveController_;
    QList<LanguageOption> languages_;
    QSet<QString> summarising_;
    // The notes being written, by session id.
    struct SummaryWriting;
    std::map<QString, std::unique_ptr<SummaryWriting>> writings_;
    // Lets posted work find out that the model is gone.
    std::shared_ptr<AppModel*> self_;
};

} // namespace velmo::app
