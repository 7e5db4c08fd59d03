#pragma once

#include "Runtime/Scheduler.h"
#include "Runtime/Timer.h"
#include "Services/DesktopSession.h"
#include "Services/PeakMeter.h"
#include "Services/PermissionState.h"
#include "Services/PermissionsBackend.h"
#include "Settings/KeyValueStore.h"
#include "Settings/LocalState.h"

#include <QObject>
#include <QString>
#include <memory>

namespace velmo::app {

// What a live session needs from outside the application: a microphone, screenshots and working
// capture of the system audio. The first two are read from the sound server and the desktop
// session; the third is verified by playing a short sound and measuring it on the default
// output's monitor, and the result is kept in the store across launches.
//
// A monitor may start delivering only a second or two after it was opened (the sound server
// wakes an idle output at its long idle latency), so the sounds start once the tap has delivered
// its first buffer, silence included, or after tapDataLimit when it delivers none.
//
// Main thread only. The system-audio check runs on the scheduler's timers and returns at once;
// the tap's handler only raises a PeakMeter. Each published property has a change signal that
// is emitted after the value changed, with the new value.
class Permissions final : public QObject {
    Q_OBJECT
public:
    enum class Pane { microphone, systemAudio, screenRecording };

    // A check passes when the loudest level it measured is above this root mean square.
    static constexpr float systemAudioThreshold = 0.0005f;
    // The check plays up to this many sounds.
    static constexpr int systemAudioAttempts = 3;
    static constexpr double waitBeforeSound = 0.35;
    static constexpr double waitAfterSound = 0.45;
    static constexpr double tapDataLimit = 3.0;
    static constexpr double tapDataPollInterval = 0.05;

    // Reads the stored check result (true: systemAudio starts granted), then refreshes.
    Permissions(std::unique_ptr<PermissionsBackend> backend, std::shared_ptr<core::KeyValueStore> store,
                core::Scheduler& scheduler, DesktopSession session, QObject* parent = nullptr);
    ~Permissions() override;

    PermissionState microphone() const { return microphone_; }
    PermissionState screenRecording() const { return screenRecording_; }
    // Changed only by a check: granted or denied; unknown before the first one.
    PermissionState systemAudio() const { return systemAudio_; }
    bool isTestingSystemAudio() const { return testing_; }
    // The loudest level of the running or last check.
    float systemAudioTestLevel() const { return level_; }
    // Why screenshots are denied; empty while they are granted.
    QString screenRecordingNote() const;
    // What to install when the sound settings could not be opened; empty otherwise.
    QString settingsMessage() const { return settingsMessage_; }

    // Reads the microphone and screenshot states again; the system-audio state stays.
    void refresh();
    // Opens the sound settings when the microphone reads denied, then refreshes.
    void requestMicrophone();
    // Screenshots depend on the session alone: nothing to ask, the state is read again.
    void requestScreenRecording();
    // Starts the check; nothing while one runs.
    void testSystemAudio();
    // The microphone and system-audio panes are the desktop's sound settings, where the input and
    // the output are chosen. No setting grants screenshots (they need an X11 session), so that pane
    // opens nothing.
    void openSettings(Pane pane);

signals:
    void microphoneChanged(velmo::app::PermissionState state);
    void screenRecordingChanged(velmo::app::PermissionState state);
    void systemAudioChanged(velmo::app::PermissionState state);
    void isTestingSystemAudioChanged(bool testing);
    void systemAudioTestLevelChanged(float level);
    void settingsMessageChanged(const QString& message);

private:
    void setMicrophone(PermissionState state);
    void setScreenRecording(PermissionState state);
    void setSystemAudio(PermissionState state);
    void setTesting(bool testing);
    void setLevel(float level);
    void setSettingsMessage(const QString& message);

    void waitForTapData();
    void waitForNextSound();
    void measureAfterSound();
    void finishCheck();

    std::unique_ptr<PermissionsBackend> backend_;
    core::LocalState state_;
    core::Scheduler& scheduler_;
    const DesktopSession session_;

    PermissionState microphone_ = PermissionState::notDetermined;
    PermissionState screenRecording_ = PermissionState::notDetermined;
    PermissionState systemAudio_ = PermissionState::unknown;
    bool testing_ = false;
    float level_ = 0;
    QString settingsMessage_;

    // The running check.
    int tapDataPolls_ = 0;
    int attempt_ = 0;
    std::shared_ptr<PeakMeter> peak_;
    std::unique_ptr<core::AudioCapturing> tap_;
    core::Timer wait_;
};

} // namespace velmo::app
