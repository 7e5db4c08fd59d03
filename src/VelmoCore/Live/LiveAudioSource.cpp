#include "Live/LiveAudioSource.h"

#include "Audio/AudioLevel.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

namespace velmo::core {

LiveAudioSource::LiveAudioSource(Scheduler& mainThread, const Clock& clock, Events events)
    : mainThread_(mainThread), clock_(clock), events_(std::move(events)) {}

LiveAudioSource::~LiveAudioSource() {
    // The capture goes first so that no buffer reaches a recogniser being destroyed.
    capture_.reset();
    recognizer_.reset();
    startingRecognizer_.reset();
    finishing_.clear();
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

void LiveAudioSource::start(Parts parts, std::function<void()> done) {
    if (recognizer_ || startingRecognizer_ || !parts.recognizer) {
        if (done) {
            done();
        }
        return;
    }
    setState(AudioSourceState::starting());
    const auto generation = generation_;
    startingRecognizer_ = std::move(parts.recognizer);
    makeCapture_ = std::move(parts.makeCapture);
    std::weak_ptr<int> alive = alive_;
    auto progress = [this, alive, scheduler = &mainThread_](double fraction) {
        scheduler->post([this, alive, fraction] {
            if (alive.lock() && events_.progress) {
                events_.progress(fraction < 1 ? std::optional<double>(fraction) : std::nullopt);
            }
        });
    };
    auto onError = [this, alive, scheduler = &mainThread_, generation](const QString& message) {
        scheduler->post([this, alive, generation, message] {
            if (alive.lock() && generation == generation_ && recognizer_) {
                fail(message);
            }
        });
    };
    startingRecognizer_->start(std::move(parts.onUpdate), onError, progress,
                               [this, alive, generation, done](const Expected<void, QString>& result) {
                                   if (alive.lock()) {
                                       started(result, generation, done);
                                   }
                               });
}

void LiveAudioSource::started(const Expected<void, QString>& result, std::uint64_t generation,
                              std::function<void()> done) {
    auto recognizer = std::move(startingRecognizer_);
    auto makeCapture = std::move(makeCapture_);
    makeCapture_ = nullptr;
    if (generation != generation_) {
        // Stopped while starting: nothing of this start may keep running.
        finishRecognizer(std::move(recognizer), std::move(done));
        return;
    }
    if (events_.progress) {
        events_.progress(std::nullopt);
    }
    auto capture = result && makeCapture ? makeCapture() : nullptr;
    if (!capture) {
        finishRecognizer(std::move(recognizer), nullptr);
        setState(result ? AudioSourceState::off() : AudioSourceState::failed(result.error()));
        if (done) {
            done();
        }
        return;
    }
    streamStart_ = clock_.now();
    auto* target = recognizer.get();
    std::weak_ptr<int> alive = alive_;
    auto handler = [this, target, alive, scheduler = &mainThread_](const AudioBuffer& buffer) {
        target->append(buffer);
        if (alive.expired()) {
            return;
        }
        const float level = AudioLevel::rms(buffer);
        scheduler->post([this, alive, level] {
            if (alive.lock() && events_.level) {
                events_.level(level);
            }
        });
    };
    if (auto captured = capture->start(handler); !captured) {
        finishRecognizer(std::move(recognizer), nullptr);
        setState(AudioSourceState::failed(captured.error().description()));
        if (done) {
            done();
        }
        return;
    }
    recognizer_ = std::move(recognizer);
    capture_ = std::move(capture);
    setState(AudioSourceState::on());
    if (done) {
        done();
    }
}

void LiveAudioSource::stop(std::function<void()> done) {
    ++generation_;
    if (capture_) {
        capture_->stop();
        capture_.reset();
    }
    auto finishing = std::move(recognizer_);
    auto turnOff = [this, done] {
        setState(AudioSourceState::off());
        if (events_.level) {
            events_.level(0);
        }
        if (done) {
            done();
        }
    };
    if (finishing) {
        finishRecognizer(std::move(finishing), turnOff);
    } else {
        turnOff();
    }
}

void LiveAudioSource::fail(const QString& message) {
    setState(AudioSourceState::failed(message));
}

void LiveAudioSource::finishRecognizer(std::unique_ptr<SpeechRecognizing> recognizer,
                                       std::function<void()> done) {
    auto held = std::shared_ptr<SpeechRecognizing>(std::move(recognizer));
    // The recogniser keeps only a weak reference to itself in its completion: dropping the
    // source while it finishes drops it too.
    std::weak_ptr<SpeechRecognizing> self = held;
    finishing_.push_back(held);
    held->finish([this, self, alive = std::weak_ptr<int>(alive_), done] {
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
