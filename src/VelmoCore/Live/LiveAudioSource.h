#pragma once

#include "Live/AudioCapturing.h"
#include "Live/AudioSourceState.h"
#include "Live/SpeechRecognizing.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::core {

class Clock;
class Scheduler;

// One audio source of a live session: a capture and its recogniser, made together by a start and
// dropped together by a stop. It serialises its own operations: a start while one is under way or
// while the source exists does nothing, and a stop during a start makes that start stop what it
// built once it completes, so no capture or recogniser outlives a stop. Main thread only; the
// capture thread only appends buffers and posts levels.
class LiveAudioSource {
public:
    struct Events {
        // Every change of the source's state.
        std::function<void(const AudioSourceState& state)> stateChanged;
        // A level reading of a captured buffer, on the main thread.
        std::function<void(float level)> level;
        // A model-installation fraction (below 1), or nothing once it is over.
        std::function<void(std::optional<double> fraction)> progress;
    };
    struct Parts {
        std::unique_ptr<SpeechRecognizing> recognizer;
        // Made once the recogniser has started.
        std::function<std::unique_ptr<AudioCapturing>()> makeCapture;
        // Where results go, on the recogniser's thread.
        SpeechRecognizing::UpdateHandler onUpdate;
    };

    LiveAudioSource(Scheduler& mainThread, const Clock& clock, Events events);
    ~LiveAudioSource();
    LiveAudioSource(const LiveAudioSource&) = delete;
    LiveAudioSource& operator=(const LiveAudioSource&) = delete;

    const AudioSourceState& state() const { return state_; }
    // The recogniser of the running source (also of a source that failed while running).
    SpeechRecognizing* recognizer() const { return recognizer_.get(); }
    // When the capture last started: the time base of its recognition offsets.
    std::optional<double> streamStart() const { return streamStart_; }

    // `done` runs once the start has succeeded or failed (at once when nothing is started).
    void start(Parts parts, std::function<void()> done);
    // Stops the capture, finishes the recogniser (its last results still reach `onUpdate`) and
    // turns the source off; `done` runs when that is over.
    void stop(std::function<void()> done);
    // A running recogniser's failure.
    void fail(const QString& message);

private:
    void setState(AudioSourceState state);
    void started(const Expected<void, QString>& result, std::uint64_t generation, std::function<void()> done);
    void finishRecognizer(std::unique_ptr<SpeechRecognizing> recognizer, std::function<void()> done);

    Scheduler& mainThread_;
    const Clock& clock_;
    Events events_;
    AudioSourceState state_;
    std::unique_ptr<SpeechRecognizing> recognizer_;
    std::unique_ptr<AudioCapturing> capture_;
    // What a start under way has made so far.
    std::unique_ptr<SpeechRecognizing> startingRecognizer_;
    std::function<std::unique_ptr<AudioCapturing>()> makeCapture_;
    // Recognisers finishing after a stop or a failed start.
    std::vector<std::shared_ptr<SpeechRecognizing>> finishing_;
    std::optional<double> streamStart_;
    // Raised by every stop; a start that completes under an older value is stale.
    std::uint64_t generation_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace velmo::core
