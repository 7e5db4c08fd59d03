#pragma once

#include "Audio/AudioBuffer.h"
#include "Runtime/Expected.h"
#include "Speech/RecognizerError.h"
#include "Speech/SpeechStartError.h"
#include "Speech/SpeechUpdate.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace velmo::core {

// The on-device recogniser of one audio source, as the audio back-end provides it. A start fails
// with the pipeline's or the recogniser's error, a running recogniser with its own; each describes
// itself to the user.
//
// Threads: `start`, `finish`, `recentAudio` and destruction run on the main thread, and their
// completions run there too, never inside the call. `append` is called from the capture thread.
// `onUpdate` and `onError` run on the recogniser's threads, `onProgress` on any thread; none runs
// after `finish` has completed.
class SpeechRecognizing {
public:
    using UpdateHandler = std::function<void(const SpeechUpdate& update)>;
    using ErrorHandler = std::function<void(const RecognizerError& error)>;
    using ProgressHandler = std::function<void(double fraction)>;
    using StartCompletion = std::function<void(const Expected<void, SpeechStartError>& started)>;

    virtual ~SpeechRecognizing() = default;

    virtual void start(UpdateHandler onUpdate, ErrorHandler onError, ProgressHandler onProgress,
                       StartCompletion completion) = 0;
    virtual void append(const AudioBuffer& buffer) = 0;
    // Ends the input; the last results go to `onUpdate` before `completion` runs.
    virtual void finish(std::function<void()> completion) = 0;
    // The kept audio between two stream offsets as a WAV clip; nothing without a history.
    virtual std::optional<QByteArray> recentAudio(double from, double to) const = 0;
};

} // namespace velmo::core
