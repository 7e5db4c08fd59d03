#pragma once

#include "Components/OverlayHost.h"
#include "Model/DisplayBox.h"
#include "Model/LiveOverlay.h"
#include "Services/HotkeyAction.h"
#include "Services/HotkeyManager.h"
#include "Services/MeetingMonitor.h"

#include <Live/LiveAudioBackend.h>
#include <Live/LiveSession.h>
#include <Live/ScreenCapturing.h>
#include <Meeting/MeetingDetectionEvent.h>
#include <Models/PracticeSetup.h>
#include <Models/Session.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <Runtime/Clock.h>
#include <Runtime/Scheduler.h>
#include <Settings/AppSettings.h>
#include <Storage/Database.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::app {

class BannerBoard;
class EngineSelector;
class Navigator;
class SessionLibrary;

// The one live or practice session: starting and ending it, its overlay, the global shortcuts
// while it runs, and the prompt for a meeting detected meanwhile. Main thread only.
class LiveController final : public QObject {
    Q_OBJECT

public:
    static inline const QString overlayCannotFloatNotice =
        QStringLiteral("The overlay can't float above other windows or let clicks through on this "
                       "desktop (it needs X11), so it opens as a normal window.");

    struct Services {
        core::AppSettings& settings;
        std::shared_ptr<core::Database> database;
        const core::Clock& clock;
        core::Scheduler& scheduler;
        EngineSelector& engines;
        SessionLibrary& library;
        Navigator& navigator;
        BannerBoard& banners;
        std::unique_ptr<HotkeyManager> hotkeys;
        std::unique_ptr<MeetingMonitor> meetingMonitor;
        // What live sessions capture and recognise with; without one no audio source starts.
        std::shared_ptr<core::LiveAudioBackend> audioBackend;
        // Builds each live session's overlay; without one sessions run with none.
        LiveOverlayFactory overlays;
        // A screen capturer for each live session, taking the screen the provider names (any thread).
        std::function<std::shared_ptr<core::ScreenCapturing>(std::function<std::optional<quint32>()>)>
            screenCapturers;
        // What the overlay of the session with that id may do.
        std::function<OverlayHost(const QString& sessionID)> overlayHost;
    };

    explicit LiveController(Services services, QObject* parent = nullptr);
    ~LiveController() override;

    HotkeyManager& hotkeys() const { return *hotkeys_; }
    MeetingMonitor& meetingMonitor() const { return *meetingMonitor_; }
    core::LiveSession* live() const { return live_.get(); }
    void setLive(std::shared_ptr<core::LiveSession> live);
    // The live copy when that session is running, else the stored one.
    std::optional<core::Session> session(const QString& id) const;
    bool isLive(const QString& sessionID) const;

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
    const QList<HotkeyAction>& unregisteredShortcuts() const { return unregisteredShortcuts_; }
    void setUnregisteredShortcuts(QList<HotkeyAction> actions);

    void moveOverlayToNextScreen();
    LiveOverlay* overlay() const { return overlay_.get(); }
    // The overlay's diagnostics, or only "exists" = false without one.
    QVariantMap overlayDiagnostics() const;
    // Writes the overlay's content as PNG; false when there is none or writing failed.
    bool writeOverlaySnapshot(const QString& path) const;
    const std::shared_ptr<DisplayBox>& displayBox() const { return displayBox_; }

    void setMeetingDetection(bool on);
    void handle(const core::MeetingDetectionEvent& event);
    const std::optional<QString>& detectedMeetingApp() const { return detectedMeetingApp_; }
    void startSessionForDetectedMeeting();
    // Clears the detected meeting and closes its prompt; nothing when none is detected.
    void dismissMeetingPrompt();

signals:
    void liveChanged();
    void unregisteredShortcutsChanged();
    void detectedMeetingAppChanged();
    void mainWindowWanted();
    void mainWindowHideWanted();
    // The meeting prompt for the app, or none to close it.
    void meetingPromptWanted(const std::optional<QString>& appName);
    // A practice session ended with an answer of the user's: the session to write feedback on.
    void practiceFeedbackWanted(const core::Session& session);

private:
    std::shared_ptr<core::LiveSession> makeLive(const core::Session& session, bool practice);
    void noteOverlayDisplay();
    void finishEndLive(const QString& sessionID, bool answered, const QStringList& problems);
    void moveAnchor(int dx, int dy);
    void setDetectedMeetingApp(std::optional<QString> appName);

    core::AppSettings& settings_;
    std::shared_ptr<core::Database> database_;
    const core::Clock& clock_;
    core::Scheduler& scheduler_;
    EngineSelector& engines_;
    SessionLibrary& library_;
    Navigator& navigator_;
    BannerBoard& banners_;
    std::unique_ptr<HotkeyManager> hotkeys_;
    std::unique_ptr<MeetingMonitor> meetingMonitor_;
    std::shared_ptr<core::LiveAudioBackend> audioBackend_;
    LiveOverlayFactory overlays_;
    std::function<std::shared_ptr<core::ScreenCapturing>(std::function<std::optional<quint32>()>)>
        screenCapturers_;
    std::function<OverlayHost(const QString&)> overlayHost_;
    std::shared_ptr<DisplayBox> displayBox_ = std::make_shared<DisplayBox>();

    std::shared_ptr<core::LiveSession> live_;
    std::unique_ptr<LiveOverlay> overlay_;
    bool saidOverlayCannotFloat_ = false;
    // Set while the running session is ending: whoever waits for that ending.
    std::optional<std::vector<std::function<void()>>> endWaiters_;
    QList<HotkeyAction> unregisteredShortcuts_;
    std::optional<QString> detectedMeetingApp_;
    // Lets posted work find out that the controller is gone.
    std::shared_ptr<LiveController*> self_;
};

} // namespace velmo::app
