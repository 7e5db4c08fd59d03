#pragma once

#include "Audio/AudioBuffer.h"
#include "Audio/AudioCaptureError.h"
#include "Runtime/Expected.h"

#include <functional>
#include <optional>

namespace velmo::core {

// One capture of a live session's audio source (the microphone or the system audio), as the
// audio back-end provides it. `start` and `stop` run on the main thread. The handler runs on the
// capture's own thread, once per buffer, and must be quick; after `stop` returns no handler call
// runs and none follows. `interrupted` runs on the main thread when the capture has stopped
// delivering and its own recovery failed, with the error of that recovery, and with nothing once
// the capture delivers again by itself; after `stop` returns it runs no more. Destroying a capture
// stops it.
class AudioCapturing {
public:
    using Handler = std::function<void(const AudioBuffer& buffer)>;
    using InterruptionHandler = std::function<void(const std::optional<AudioCaptureError>& error)>;

    virtual ~AudioCapturing() = default;

    virtual Expected<void, AudioCaptureError> start(Handler handler, InterruptionHandler interrupted) = 0;
    virtual void stop() = 0;
};

} // namespace velmo::core
