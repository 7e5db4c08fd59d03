#pragma once

#include "Audio/AudioBuffer.h"
#include "Audio/AudioCaptureError.h"
#include "Audio/CaptureSupervisor.h"
#include "Audio/Platform/PulseContext.h"
#include "Audio/Platform/PulseRecordStream.h"
#include "Runtime/Expected.h"
#include "Runtime/Scheduler.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {

// Captures what the computer plays (the other side of a call): a record stream on the monitor of
// the default sink, in the monitor's own format, handed out fragment by fragment (about 100 ms).
// When the default sink changes, or the stream dies, it moves to the new default sink's monitor
// by itself; a rebuild that fails is tried again on the next server event and every 2 s, and is
// reported.
//
// A monitor holds the whole mix of its sink, so the tap cannot leave out this process's own
// audio: with `excludesOwnAudio` it captures everything, without an error.
//
// Threading contract:
// - `start`, `stop` and destruction run on the main thread (the scheduler's), as do rebuilds and
//   the interruption handler.
// - The buffer handler runs on the sound-server loop's thread with its lock held, once for every
//   fragment that holds at least one frame; holes in the stream come as silence. The buffer is
//   valid only during the call. The handler must be quick, must not block or wait, and must
//   neither start nor stop a capture. Do not call `stop` while holding a lock that the handler
//   takes.
// - When `stop` returns, no handler call is running and none will follow.
class SystemAudioTap {
public:
    using Handler = std::function<void(const AudioBuffer& buffer)>;
    using InterruptionHandler = CaptureSupervisor::InterruptionHandler;

    SystemAudioTap(PulseContext& context, Scheduler& scheduler, bool excludesOwnAudio);
    ~SystemAudioTap();
    SystemAudioTap(const SystemAudioTap&) = delete;
    SystemAudioTap& operator=(const SystemAudioTap&) = delete;

    // Stops any earlier capture, then starts this one. `interrupted` hears of failed rebuilds
    // (with the error) and of the capture resuming after one (with nothing).
    Expected<void, AudioCaptureError> start(Handler handler, InterruptionHandler interrupted = {});
    void stop();

    bool isRunning() const { return isRunning_; }
    bool excludesOwnAudio() const { return excludesOwnAudio_; }

private:
    struct Plan {
        QByteArray monitor;
        AudioFormat format;
    };

    Expected<Plan, AudioCaptureError> plan() const;
    Expected<void, AudioCaptureError> createTapAndStart(const Plan& plan);
    Expected<void, AudioCaptureError> rebuildIfNeeded();
    void deliverLocked(std::span<const std::byte> frames);

    PulseContext& context_;
    CaptureSupervisor supervisor_;
    const bool excludesOwnAudio_;
    std::atomic<bool> isRunning_ = false;

    // Guarded by the loop lock.
    Handler handler_;
    std::unique_ptr<PulseRecordStream> stream_;
    std::optional<AudioBuffer> buffer_;
};

} // namespace velmo::core
