#include "Live/LiveAudioSource.h"

#include "Audio/AudioLevel.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace velmo::core {

// The time base of one run, written on the main thread when the capture starts and on the capture
// thread when the first buffer arrives (and the first after an interruption), read on the
// recogniser's thread.
struct LiveAudioSource::RunClock {
    explicit RunClock(std::uint64_t runID) : id(runID) {}

    const std::uint64_t id;
    std::atomic<double> streamStart = 0;
    std::atomic<bool> heard = false;

    CaptureRun snapshot() const { return CaptureRun{id, streamStart.load()}; }
};

LiveAudioSource::LiveAudioSource(Scheduler& mainThread, const Clock& clock, Events events)
    : mainThread_(mainThread), clock_(clock), events_(std::move(events)) {}

LiveAudioSource::~LiveAudioSource() {
    // The capture goes first so that no buffer reaches a recogniser being destroyed.
    capture_.reset();
    recognizer_.reset();
    startingRecognizer_.reset();
    cutOff_.clear();
    finishing_.clear();
    queued_.clear();
}

SpeechRecognizing* LiveAudioSource::recognizer(std::uint64_t run) const {
    return recognizer_ && run_ && run_->id == run ? recognizer_.get() : nullptr;
}

std::optional<CaptureRun> LiveAudioSource::run() const {
    if (!run_) {
        return std::nullopt;
    }
    return run_->snapshot();
}

std::optional<double> LiveAudioSource::streamStart() const {
    if (!run_) {
        return std::nullopt;
    }
    return run_->streamStart.load();
}

void LiveAudioSource::setState(AudioSourceState state) {
    if (state_ == state) {
        return;
    }
    state_ = std::move(state);
    if (events_.stateChanged) {
        events_.stateChanged(state_);
    }
}

void LiveAudioSource::enqueue(std::function<void()> operation) {
    queued_.push_back(std::move(operation));
    runQueued();
}

void LiveAudioSource::runQueued() {
    if (runningQueue_) {
        return;
    }
    runningQueue_ = true;
    const std::weak_ptr<int> alive = alive_;
    while (!stopping_ && !queued_.empty()) {
        auto operation = std::move(queued_.front());
        queued_.pop_front();
        operation();
        if (alive.expired()) {
            return;
        }
    }
    runningQueue_ = false;
}

void LiveAudioSource::start(Parts parts, std::function<void()> done) {
    if (stopping_ || runningQueue_ || !queued_.empty()) {
        auto held = std::make_shared<Parts>(std::move(parts));
        enqueue([this, held, done = std::move(done)] { beginStart(std::move(*held), done); });
        return;
    }
    beginStart(std::move(parts), std::move(done));
}

void LiveAudioSource::beginStart(Parts parts, std::function<void()> done) {
    if (interrupted_) {
        // A start asked for by the user does not wait for the interrupted capture to come back.
        ++generation_;
        finishRecognizer(release(), nullptr);
    }
    if (recognizer_ || startingRecognizer_ || !parts.recognizer) {
        if (done) {
            done();
        }
        return;
    }
    setState(AudioSourceState::starting());
    const auto generation = generation_;
    startingRun_ = std::make_shared<RunClock>(nextRun_++);
    startingRecognizer_ = std::move(parts.recognizer);
    makeCapture_ = std::move(parts.makeCapture);
    const SpeechRecognizing* recognizer = startingRecognizer_.get();
    const std::weak_ptr<int> alive = alive_;
    auto progress = [this, alive, scheduler = &mainThread_, generation](double fraction) {
        scheduler->post([this, alive, generation, fraction] {
            if (alive.lock() && generation == generation_ && events_.progress) {
                reportedProgress_ = fraction < 1;
                events_.progress(fraction < 1 ? std::optional<double>(fraction) : std::nullopt);
            }
        });
    };
    auto onError = [this, alive, scheduler = &mainThread_, generation](const RecognizerError& error) {
        scheduler->post([this, alive, generation, message = error.description()] {
            if (alive.lock() && generation == generation_ && recognizer_) {
                fail(message);
            }
        });
    };
    auto onUpdate = [forward = std::move(parts.onUpdate), run = startingRun_](const SpeechUpdate& update) {
        if (forward) {
            forward(update, run->snapshot());
        }
    };
    startingRecognizer_->start(std::move(onUpdate), std::move(onError), std::move(progress),
                               [this, alive, generation, recognizer,
                                done = std::move(done)](const Expected<void, SpeechStartError>& result) {
                                   if (alive.lock()) {
                                       started(result, generation, recognizer, done);
                                   }
                               });
}

void LiveAudioSource::started(const Expected<void, SpeechStartError>& result, std::uint64_t generation,
                              const SpeechRecognizing* recognizer, std::function<void()> done) {
    if (generation != generation_) {
        // Cut off by a stop: nothing of this start may keep running.
        const auto cut = std::find_if(cutOff_.begin(), cutOff_.end(),
                                      [recognizer](const auto& held) { return held.get() == recognizer; });
        if (cut == cutOff_.end()) {
            if (done) {
                done();
            }
            return;
        }
        auto held = std::move(*cut);
        cutOff_.erase(cut);
        finishRecognizer(std::move(held), std::move(done));
        return;
    }
    auto starting = std::move(startingRecognizer_);
    auto run = std::move(startingRun_);
    auto makeCapture = std::move(makeCapture_);
    makeCapture_ = nullptr;
    reportedProgress_ = false;
    if (events_.progress) {
        events_.progress(std::nullopt);
    }
    auto capture = result && makeCapture ? makeCapture() : nullptr;
    if (!capture) {
        finishRecognizer(std::move(starting), nullptr);
        setState(result ? AudioSourceState::off() : AudioSourceState::failed(result.error().description()));
        if (done) {
            done();
        }
        return;
    }
    run->streamStart = clock_.now();
    run_ = run;
    auto* target = starting.get();
    const std::weak_ptr<int> alive = alive_;
    auto handler = [this, target, run, alive, scheduler = &mainThread_, clock = &clock_,
                    lastRead = std::optional<double>(), lastPosted = std::optional<float>(),
                    heardSeconds = 0.0](const AudioBuffer& buffer) mutable {
        const double seconds =
            buffer.format().sampleRate > 0 ? double(buffer.frameLength()) / buffer.format().sampleRate : 0;
        // The recogniser counts from its first sample and runs on across a gap in the capture: the
        // time base is when the audio it has so far would have begun, heard without the gap.
        if (!run->heard.exchange(true) && buffer.format().sampleRate > 0) {
            run->streamStart = clock->now() - heardSeconds - seconds;
        }
        heardSeconds += seconds;
        target->append(buffer);
        const double now = clock->monotonicNow();
        if ((lastRead && now - *lastRead < levelInterval) || alive.expired()) {
            return;
        }
        lastRead = now;
        const float level = AudioLevel::rms(buffer);
        // A level that stays where it was (silence, mostly) is not worth a turn of the main thread.
        if (lastPosted && std::abs(level - *lastPosted) < levelStep) {
            return;
        }
        lastPosted = level;
        scheduler->post([this, alive, level] {
            if (alive.lock() && events_.level) {
                events_.level(level);
            }
        });
    };
    // Posted, so that the capture is never released inside its own report.
    auto interrupted = [this, run, alive,
                        scheduler = &mainThread_](const std::optional<AudioCaptureError>& error) {
        scheduler->post(
            [this, run, alive, message = error ? std::optional(error->description()) : std::nullopt] {
                if (alive.lock() && recognizer_ && run_ == run) {
                    message ? interrupt(*message) : resume();
                }
            });
    };
    if (auto captured = capture->start(std::move(handler), std::move(interrupted)); !captured) {
        finishRecognizer(std::move(starting), nullptr);
        setState(AudioSourceState::failed(captured.error().description()));
        if (done) {
            done();
        }
        return;
    }
    recognizer_ = std::move(starting);
    capture_ = std::move(capture);
    setState(AudioSourceState::on());
    if (done) {
        done();
    }
}

void LiveAudioSource::stop(std::function<void()> done) {
    if (stopping_ || runningQueue_ || !queued_.empty()) {
        enqueue([this, done = std::move(done)] { beginStop(done); });
        return;
    }
    beginStop(std::move(done));
}

void LiveAudioSource::beginStop(std::function<void()> done) {
    ++generation_;
    if (startingRecognizer_) {
        // The start under way is cut off; its recogniser is finished once it has started.
        cutOff_.push_back(std::move(startingRecognizer_));
        startingRun_.reset();
        makeCapture_ = nullptr;
        if (reportedProgress_) {
            reportedProgress_ = false;
            if (events_.progress) {
                events_.progress(std::nullopt);
            }
        }
    }
    auto finishing = release();
    if (!finishing) {
        setState(AudioSourceState::off());
        resetLevel();
        if (done) {
            done();
        }
        return;
    }
    stopping_ = true;
    finishRecognizer(std::move(finishing), [this, done = std::move(done)] {
        setState(AudioSourceState::off());
        resetLevel();
        completeStop(done);
    });
}

void LiveAudioSource::completeStop(const std::function<void()>& done) {
    stopping_ = false;
    const std::weak_ptr<int> alive = alive_;
    if (done) {
        done();
    }
    if (!alive.expired()) {
        runQueued();
    }
}

void LiveAudioSource::fail(const QString& message) {
    if (!recognizer_) {
        return;
    }
    // Released at once, so that a later start can make the source again.
    ++generation_;
    auto failed = release();
    setState(AudioSourceState::failed(message));
    resetLevel();
    finishRecognizer(std::move(failed), nullptr);
}

void LiveAudioSource::interrupt(const QString& message) {
    // The capture and the recogniser stay: the capture keeps trying to recover by itself.
    interrupted_ = true;
    if (run_) {
        run_->heard = false;
    }
    setState(AudioSourceState::failed(message));
    resetLevel();
}

void LiveAudioSource::resume() {
    if (!interrupted_) {
        return;
    }
    interrupted_ = false;
    setState(AudioSourceState::on());
}

std::unique_ptr<SpeechRecognizing> LiveAudioSource::release() {
    interrupted_ = false;
    if (capture_) {
        capture_->stop();
        capture_.reset();
    }
    return std::move(recognizer_);
}

void LiveAudioSource::resetLevel() {
    if (events_.level) {
        events_.level(0);
    }
}

void LiveAudioSource::finishRecognizer(std::unique_ptr<SpeechRecognizing> recognizer,
                                       std::function<void()> done) {
    auto held = std::shared_ptr<SpeechRecognizing>(std::move(recognizer));
    // The recogniser keeps only a weak reference to itself in its completion: dropping the
    // source while it finishes drops it too.
    std::weak_ptr<SpeechRecognizing> self = held;
    finishing_.push_back(held);
    held->finish([this, self, alive = std::weak_ptr<int>(alive_), done = std::move(done)] {
        if (!alive.lock()) {
            return;
        }
        // Dropped on a later turn, never inside its own completion.
        if (auto finished = self.lock()) {
            std::erase(finishing_, finished);
            mainThread_.post([finished] {});
        }
        if (done) {
            done();
        }
    });
}

} // namespace velmo::core
