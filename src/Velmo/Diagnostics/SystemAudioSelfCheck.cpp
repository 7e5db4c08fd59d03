/*
 * Plays a sound and listens for it on a tap of the system's audio, then reports whether anything
 * above the silence level came through. The tap's callback feeds a shared, locked Stats object,
 * while the main thread waits, plays the sounds, stops the tap and only then reads the peak.
 */
#include "Diagnostics/SystemAudioSelfCheck.h"

#include "Diagnostics/MainLoopWait.h"
#include "Services/Permissions.h"

#include <Audio/AudioLevel.h>
#include <mutex>

namespace velmo::app {

namespace {

using nlohmann::json;

// Written on the tap's thread, read on the main thread once the tap has stopped.
class Stats {
public:
    void add(float level) {
        const std::lock_guard guard(lock_);
        ++buffers_;
        // Each level is the RMS of a whole buffer, so the peak is the loudest buffer and not the
        // highest single sample.
        peak_ = std::max(peak_, level);
    }
    int buffers() const {
        const std::lock_guard guard(lock_);
        return buffers_;
    }
    float peak() const {
        const std::lock_guard guard(lock_);
        return peak_;
    }

private:
    mutable std::mutex lock_;
    int buffers_ = 0;
    float peak_ = 0;
};

} // namespace

SystemAudioSelfCheck::SystemAudioSelfCheck(std::unique_ptr<PermissionsBackend> backend, float silenceLevel)
    : backend_(std::move(backend)), silenceLevel_(silenceLevel) {}

json SystemAudioSelfCheck::run() {
    auto stats = std::make_shared<Stats>();
    const auto tap = backend_->makeSystemAudioTap();
    const auto started =
        tap->start([stats](const core::AudioBuffer& buffer) { stats->add(core::AudioLevel::rms(buffer)); },
                   [](const std::optional<core::AudioCaptureError>&) {});
    if (!started) {
        return json{{"ok", false}, {"error", started.error().description().toStdString()}};
    }
    // The outcome of the wait is not needed: without a buffer the sounds are still played, and the
    // buffer count makes "ok" false at the end.
    MainLoopWait::until([&] { return stats->buffers() > 0; }, Permissions::tapDataLimit);
    MainLoopWait::pause(0.4);
    for (const double after : {0.4, 0.4, 0.7}) {
        backend_->playCheckSound();
        MainLoopWait::pause(after);
    }
    tap->stop();

    const float peak = stats->peak();
    // The level has to exceed the limit; a peak equal to it counts as silence.
    const bool heard = peak > silenceLevel_;
    return json{{"ok", heard && stats->buffers() > 0},
                {"buffersReceived", stats->buffers()},
                {"peakLevel", static_cast<double>(peak)},
                {"note", (heard ? heardNote : silenceNote).toStdString()}};
}

} // namespace velmo::app
