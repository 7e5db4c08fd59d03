#pragma once

#include "Audio/AudioBuffer.h"
#include "Audio/AudioCaptureError.h"
#include "Audio/CaptureSupervisor.h"
#include "Audio/Platform/EchoCanceller.h"
#include "Audio/Platform/PulseContext.h"
#include "Audio/Platform/PulseRecordStream.h"
#include "Runtime/Expected.h"
#include "Runtime/Scheduler.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::core {

struct SoundServerSnapshot;

// Captures the user's own side from a chosen microphone (a source of the sound server, by its
// name), or from the default source, and hands every buffer to a handler.
//
// Buffers: 4096 frames each, in the source's own rate and channel count (16-bit when the source
// is, else float). With voice processing on, the capture cancels the echo of what the computer
// plays (against a recording of the default sink's monitor) and suppresses noise, in process;
// it then hands out mono float at the processing rate. No module is loaded and no setting of the
// server is changed.
//
// Restarts: when the chosen source comes back or disappears, the default source or sink changes,
// the stream fails or the server comes back, the capture moves to the right source by itself. A
// failed restart is tried again on the next device event and every 2 s, and is reported.
//
// Threading contract:
// - `start`, `stop` and destruction run on the main thread (the scheduler's), as do restarts and
//   the interruption handler.
// - The buffer handler runs on the sound-server loop's thread with its lock held, once per
//   buffer; the buffer is valid only during the call. It must be quick, must not block or wait,
//   and must neither start nor stop a capture. Do not call `stop` while holding a lock that the
//   handler takes.
// - When `stop` returns, no handler call is running and none will follow.
class MicrophoneCapture {
public:
    struct Configuration {
        // The name of the source to use; absent for the default source.
        std::optional<QString> deviceUID;
        bool voiceProcessing = false;

        bool operator==(const Configuration&) const = default;
    };

    using Handler = std::function<void(const AudioBuffer& buffer)>;
    using InterruptionHandler = CaptureSupervisor::InterruptionHandler;

    static constexpr qsizetype bufferFrames = 4096;
    // The canceller takes the microphone and the reference in step only in short fragments.
    static constexpr double voiceProcessingFragmentSeconds = 0.02;
    static constexpr int voiceProcessingRate = 48000;

    MicrophoneCapture(PulseContext& context, Scheduler& scheduler);
    ~MicrophoneCapture();
    MicrophoneCapture(const MicrophoneCapture&) = delete;
    MicrophoneCapture& operator=(const MicrophoneCapture&) = delete;

    // Stops any earlier capture, then starts this one. `interrupted` hears of failed restarts
    // (with the error) and of the capture resuming after one (with nothing).
    Expected<void, AudioCaptureError> start(const Configuration& configuration, Handler handler,
                                            InterruptionHandler interrupted = {});
    void stop();

    bool isRunning() const { return isRunning_; }
    const Configuration& configuration() const { return configuration_; }

private:
    struct Plan {
        QByteArray source;
        AudioFormat format;
        bool selected = false;
        // The monitor of the default sink, for voice processing; empty when there is no sink.
        QByteArray reference;
    };

    Expected<Plan, AudioCaptureError> plan() const;
    Expected<void, AudioCaptureError> startEngine(const Plan& plan);
    Expected<void, AudioCaptureError> restartIfNeeded();
    void stopEngineLocked();
    void deliverLocked(std::span<const std::byte> frames);
    void processLocked(std::span<const std::byte> frames);

    PulseContext& context_;
    CaptureSupervisor supervisor_;
    Configuration configuration_;
    std::atomic<bool> isRunning_ = false;

    // Guarded by the loop lock.
    Handler handler_;
    std::unique_ptr<PulseRecordStream> stream_;
    std::unique_ptr<PulseRecordStream> reference_;
    std::unique_ptr<EchoCanceller> canceller_;
    std::optional<AudioBuffer> pending_;
    std::vector<float> processed_;
};

} // namespace velmo::core
