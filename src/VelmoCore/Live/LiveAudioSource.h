#pragma once

#include "Live/AudioCapturing.h"
#include "Live/AudioSourceState.h"
#include "Live/CaptureRun.h"
#include "Live/SpeechRecognizing.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::core {

class Clock;
class Scheduler;

// One audio source of a live session: a capture and its recogniser, made together by a start and
// dropped together by a stop. It serialises its own operations:
// - a start while one is under way or while the source exists does nothing;
// - a stop during a start cuts that start off at once (once its recogniser has started, the start
//   finishes it and makes no capture), so no capture or recogniser outlives a stop;
// - a start or stop asked for while a stop still finishes its recogniser waits for that stop, so
//   the states follow each other in the order they were asked for;
// - a recogniser failing while the source runs releases the capture and the recogniser at once;
//   the source then shows the failure until it is stopped or started again;
// - a capture whose own recovery failed (the sound server went away) shows its failure but keeps
//   both, and the source is on again as soon as the capture delivers again by itself; a start
//   meanwhile (the user's retry) lets them go and makes the source anew;
// - a failure reported for an earlier run changes nothing.
//
// Threads: main thread only, except the capture's buffer handler. That handler appends the buffer
// to the recogniser, takes the time base from the first buffer, and posts at most one level
// reading per `levelInterval`, none while the level stays within `levelStep` of the last one
// posted; it never waits for the main thread. The clock is read there too,
// so it must be readable from any thread.
class LiveAudioSource {
public:
    // The shortest time between two level readings posted by one capture.
    static constexpr double levelInterval = 0.08;
    // The least change of level, against the last reading posted, that is posted.
    static constexpr float levelStep = 0.001f;

    struct Events {
        // Every change of the source's state.
        std::function<void(const AudioSourceState& state)> stateChanged;
        // A level reading of a captured buffer, on the main thread; 0 when the source stops or
        // fails.
        std::function<void(float level)> level;
        // A model-installation fraction (below 1), or nothing once it is over.
        std::function<void(std::optional<double> fraction)> progress;
    };
    struct Parts {
        std::unique_ptr<SpeechRecognizing> recognizer;
        // Made once the recogniser has started.
        std::function<std::unique_ptr<AudioCapturing>()> makeCapture;
        // Where results go, on the recogniser's thread, with the run that produced them.
        std::function<void(const SpeechUpdate& update, const CaptureRun& run)> onUpdate;
    };

    LiveAudioSource(Scheduler& mainThread, const Clock& clock, Events events);
    ~LiveAudioSource();
    LiveAudioSource(const LiveAudioSource&) = delete;
    LiveAudioSource& operator=(const LiveAudioSource&) = delete;

    const AudioSourceState& state() const { return state_; }
    // The recogniser of the running source.
    SpeechRecognizing* recognizer() const { return recognizer_.get(); }
    // The recogniser of the running source when it belongs to that run; nothing otherwise.
    SpeechRecognizing* recognizer(std::uint64_t run) const;
    // The run whose capture started last (it stays after a stop until the next start).
    std::optional<CaptureRun> run() const;
    // The time base of that run.
    std::optional<double> streamStart() const;

    // `done` runs once the start has succeeded or failed (at once when nothing is started).
    void start(Parts parts, std::function<void()> done);
    // Stops the capture, finishes the recogniser (its last results still reach `onUpdate`) and
    // turns the source off; `done` runs when that is over.
    void stop(std::function<void()> done);
    // A running source's failure, with the text to show.
    void fail(const QString& message);

private:
    struct RunClock;

    void setState(AudioSourceState state);
    void beginStart(Parts parts, std::function<void()> done);
    void started(const Expected<void, SpeechStartError>& result, std::uint64_t generation,
                 const SpeechRecognizing* recognizer, std::function<void()> done);
    void beginStop(std::function<void()> done);
    // Stops the capture and hands back the recogniser of the running source.
    std::unique_ptr<SpeechRecognizing> release();
    void finishRecognizer(std::unique_ptr<SpeechRecognizing> recognizer, std::function<void()> done);
    // The capture stopped delivering and could not recover yet; it resumes by itself.
    void interrupt(const QString& message);
    void resume();
    void resetLevel();
    void enqueue(std::function<void()> operation);
    void runQueued();
    // Ends the stop under way: `done` runs, then the next operation waiting.
    void completeStop(const std::function<void()>& done);

    Scheduler& mainThread_;
    const Clock& clock_;
    Events events_;
    AudioSourceState state_;
    std::unique_ptr<SpeechRecognizing> recognizer_;
    std::unique_ptr<AudioCapturing> capture_;
    std::shared_ptr<RunClock> run_;
    // What the start under way has made so far.
    std::unique_ptr<SpeechRecognizing> startingRecognizer_;
    std::shared_ptr<RunClock> startingRun_;
    std::function<std::unique_ptr<AudioCapturing>()> makeCapture_;
    // Recognisers of starts cut off by a stop, until their start completes.
    std::vector<std::unique_ptr<SpeechRecognizing>> cutOff_;
    // Recognisers finishing after a stop, a failure or a failed start.
    std::vector<std::shared_ptr<SpeechRecognizing>> finishing_;
    bool reportedProgress_ = false;
    // The capture of the running source is interrupted and held until it resumes.
    bool interrupted_ = false;
    // A stop is finishing its recogniser; operations asked for meanwhile wait in `queued_`.
    bool stopping_ = false;
    bool runningQueue_ = false;
    std::deque<std::function<void()>> queued_;
    // Raised by every stop and failure; a start or an error that comes under an older value is stale.
    std::uint64_t generation_ = 0;
    std::uint64_t nextRun_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace velmo::core
