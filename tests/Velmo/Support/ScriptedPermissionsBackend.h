/*
 * Stands in for the desktop side of a permissions check, driven by plain state that the test sets
 * and reads back. The backend and its taps share one ScriptedDesktop: starting a tap stores its
 * handler there, and playing the check sound calls that handler synchronously, so no audio device
 * or timer takes part. A tap must be started before the sound is played, or the sound is counted
 * but not heard.
 */
#pragma once

#include "Services/PermissionsBackend.h"

#include <Audio/AudioBuffer.h>
#include <memory>

namespace velmo::test {

// A desktop as a test sets it: whether a microphone is there, and whether the system-audio check
// hears its sound. The tap answers every check sound at once with one buffer.
struct ScriptedDesktop {
    // Handed out unchanged, so a test can also set nullopt, which is neither yes nor no.
    std::optional<bool> microphone = true;
    bool hearsCheckSound = true;
    int settingsOpened = 0;
    int soundsPlayed = 0;
    // Empty while no tap runs. There is one slot, so starting a second tap replaces the first
    // one's handler.
    core::AudioCapturing::Handler tap;
};

class ScriptedPermissionsBackend final : public app::PermissionsBackend {
public:
    explicit ScriptedPermissionsBackend(std::shared_ptr<ScriptedDesktop> desktop)
        : desktop_(std::move(desktop)) {}

    std::optional<bool> hasMicrophone() override { return desktop_->microphone; }
    std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() override {
        return std::make_unique<Tap>(desktop_);
    }
    void playCheckSound() override {
        ++desktop_->soundsPlayed;
        if (desktop_->tap)
            desktop_->tap(frameAt(desktop_->hearsCheckSound ? 0.5f : 0));
    }
    std::optional<QString> openSoundSettings() override {
        ++desktop_->settingsOpened;
        return std::nullopt;
    }

private:
    class Tap final : public core::AudioCapturing {
    public:
        explicit Tap(std::shared_ptr<ScriptedDesktop> desktop) : desktop_(std::move(desktop)) {}
        // Clears the shared handler, so a sound played later cannot call into a consumer that is
        // gone.
        ~Tap() override { stop(); }
        core::Expected<void, core::AudioCaptureError> start(Handler handler, InterruptionHandler) override {
            desktop_->tap = std::move(handler);
            // One silent buffer arrives before start() returns, so the handler has to be ready for
            // it by then.
            desktop_->tap(frameAt(0));
            return {};
        }
        void stop() override { desktop_->tap = {}; }

    private:
        std::shared_ptr<ScriptedDesktop> desktop_;
    };

    static core::AudioBuffer frameAt(float level) {
        auto buffer = core::AudioBuffer::create({48000, 1, core::SampleType::float32, true}, 1);
        buffer->setFrameLength(1);
        buffer->floatChannel(0)[0] = level;
        return *buffer;
    }

    std::shared_ptr<ScriptedDesktop> desktop_;
};

} // namespace velmo::test
