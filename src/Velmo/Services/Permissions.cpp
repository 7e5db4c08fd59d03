/*
 * Holds three permission states and signals their changes. The microphone and screenshot states
 * are read directly, while system audio is checked by a chain of one-shot timers:
 * testSystemAudio() opens a tap, waitForTapData() waits for its first buffer, waitForNextSound()
 * plays a sound, and measureAfterSound() either tries again or ends in finishCheck(). wait_ holds
 * the chain's one pending timer, and testing_ stays true until the chain ends.
 */
#include "Services/Permissions.h"

#include "Audio/AudioLevel.h"

#include <cmath>

namespace velmo::app {

Permissions::Permissions(std::unique_ptr<PermissionsBackend> backend,
                         std::shared_ptr<core::KeyValueStore> store, core::Scheduler& scheduler,
                         DesktopSession session, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), state_(std::move(store)), scheduler_(scheduler),
      session_(session) {
    // Only a stored pass is restored; otherwise the state stays unknown until a check has run.
    if (state_.systemAudioVerified()) {
        systemAudio_ = PermissionState::granted;
    }
    refresh();
}

Permissions::~Permissions() {
    // The timer callbacks capture this, so the pending one must be cancelled before the members
    // go.
    wait_.cancel();
    if (tap_) {
        tap_->stop();
    }
}

QString Permissions::screenRecordingNote() const {
    if (screenRecording_ == PermissionState::granted) {
        return {};
    }
    return QStringLiteral("Screenshots need an X11 session.");
}

void Permissions::refresh() {
    const std::optional<bool> microphone = backend_->hasMicrophone();
    // An unreachable sound server gives notDetermined and not denied, so requestMicrophone() does
    // not open the settings for it.
    setMicrophone(!microphone   ? PermissionState::notDetermined
                  : *microphone ? PermissionState::granted
                                : PermissionState::denied);
    requestScreenRecording();
}

void Permissions::requestMicrophone() {
    if (microphone_ == PermissionState::denied) {
        openSettings(Pane::microphone);
    }
    refresh();
}

void Permissions::requestScreenRecording() {
    setScreenRecording(session_ == DesktopSession::x11 ? PermissionState::granted : PermissionState::denied);
}

void Permissions::openSettings(Pane pane) {
    if (pane == Pane::microphone || pane == Pane::systemAudio) {
        const std::optional<QString> problem = backend_->openSoundSettings();
        // A successful start clears the message left by an earlier failure.
        setSettingsMessage(problem ? *problem : QString());
    }
}

void Permissions::testSystemAudio() {
    if (testing_) {
        return;
    }
    setTesting(true);
    setLevel(0);
    // The tap's handler shares ownership of the meter and does not capture this, so it touches
    // none of the main thread's members.
    auto peak = std::make_shared<PeakMeter>();
    peak_ = peak;
    tap_ = backend_->makeSystemAudioTap();
    // A tap that dies during the check hears nothing more, so the check fails on its own.
    const auto started =
        tap_->start([peak](const core::AudioBuffer& buffer) { peak->raise(core::AudioLevel::rms(buffer)); },
                    [](const std::optional<core::AudioCaptureError>&) {});
    if (!started) {
        tap_.reset();
        peak_.reset();
        setSystemAudio(PermissionState::denied);
        setTesting(false);
        return;
    }
    tapDataPolls_ = 0;
    attempt_ = 0;
    waitForTapData();
}

void Permissions::waitForTapData() {
    // 3.0 s at 0.05 s per poll gives 60 polls; rounding keeps a floating-point error in the
    // quotient from changing that count.
    const auto pollLimit = std::lround(tapDataLimit / tapDataPollInterval);
    if (peak_->hasReadings() || tapDataPolls_ >= pollLimit) {
        waitForNextSound();
        return;
    }
    ++tapDataPolls_;
    wait_ = scheduler_.singleShot(tapDataPollInterval, [this] { waitForTapData(); });
}

void Permissions::waitForNextSound() {
    wait_ = scheduler_.singleShot(waitBeforeSound, [this] {
        backend_->playCheckSound();
        wait_ = scheduler_.singleShot(waitAfterSound, [this] { measureAfterSound(); });
    });
}

// The meter is not reset between sounds, so this is the loudest level of the whole check. attempt_
// runs 0, 1, 2: a first sound above the threshold ends the check at once, while three quiet ones
// take 3 × (0.35 + 0.45) = 2.4 s of waiting. A level equal to the threshold does not pass.
void Permissions::measureAfterSound() {
    const float peak = peak_->value();
    setLevel(peak);
    if (peak > systemAudioThreshold || attempt_ == systemAudioAttempts - 1) {
        finishCheck();
        return;
    }
    ++attempt_;
    waitForNextSound();
}

void Permissions::finishCheck() {
    tap_->stop();
    tap_.reset();
    // Read again after the tap has stopped, since a buffer may have raised the peak after
    // measureAfterSound() read it.
    const float peak = peak_->value();
    peak_.reset();
    setLevel(peak);
    const bool passed = peak > systemAudioThreshold;
    setSystemAudio(passed ? PermissionState::granted : PermissionState::denied);
    state_.setSystemAudioVerified(passed);
    // Comes last, so listeners told that the check is over already see its level and result.
    setTesting(false);
}

void Permissions::setMicrophone(PermissionState state) {
    if (microphone_ != state) {
        microphone_ = state;
        emit microphoneChanged(state);
    }
}

void Permissions::setScreenRecording(PermissionState state) {
    if (screenRecording_ != state) {
        screenRecording_ = state;
        emit screenRecordingChanged(state);
    }
}

void Permissions::setSystemAudio(PermissionState state) {
    if (systemAudio_ != state) {
        systemAudio_ = state;
        emit systemAudioChanged(state);
    }
}

void Permissions::setTesting(bool testing) {
    if (testing_ != testing) {
        testing_ = testing;
        emit isTestingSystemAudioChanged(testing);
    }
}

void Permissions::setLevel(float level) {
    if (level_ != level) {
        level_ = level;
        emit systemAudioTestLevelChanged(level);
    }
}

void Permissions::setSettingsMessage(const QString& message) {
    if (settingsMessage_ != message) {
        settingsMessage_ = message;
        emit settingsMessageChanged(message);
    }
}

} // namespace velmo::app
