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
    if (recognizer_ || starting_ || !parts.recognizer) {
        if (done) {
            done();
        }
        return;
    }
    starting_ = true;
    setState(AudioSourceState::starting());
    const auto generation = generation_;
    auto shared = std::make_shared<Parts>(std::move(parts));
    auto* recognizer = shared->recognizer.get();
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
    recognizer->start(shared->onUpdate, onError, progress,
                      [this, alive, generation, shared, done](const Expected<void, QString>& started) {
                          if (!alive.lock()) {
                              return;
                          }
                          starting_ = false;
                          auto held = std::move(shared->recognizer);
                          if (generation != generation_) {
                              // Stopped while starting: nothing of this start may keep running.
                              finishRecognizer(std::move(held), done);
                              return;
                          }
                          if (events_.progress) {
                              events_.progress(std::nullopt);
                          }
                          if (!started) {
                              finishRecognizer(std::move(held), nullptr);
                              setState(AudioSourceState::failed(started.error()));
                              if (done) {
                                  done();
                              }
                              return;
                          }
                          auto capture = shared->makeCapture ? shared->makeCapture() : nullptr;
                          if (!capture) {
                              finishRecognizer(std::move(held), nullptr);
                              setState(AudioSourceState::off());
                              if (done) {
                                  done();
                              }
                              return;
                          }
                          streamStart_ = clock_.now();
                          auto* target = held.get();
                          auto handler = [target, alive, this,
                                          scheduler = &mainThread_](const AudioBuffer& buffer) {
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
                              finishRecognizer(std::move(held), nullptr);
                              setState(AudioSourceState::failed(captured.error().description()));
                              if (done) {
                                  done();
                              }
                              return;
                          }
                          recognizer_ = std::move(held);
                          capture_ = std::move(capture);
                          setState(AudioSourceState::on());
                          if (done) {
                              done();
                          }
                      });
}

void LiveAudioSource::stop(std::function<void()> done) {
    ++generation_;
    if (capture_) {
        capture_->stop();
        capture_.reset();
    }
    auto finishing = std::move(recognizer_);
    auto turnOff = [this, alive = std::weak_ptr<int>(alive_), done] {
        if (alive.lock()) {
            setState(AudioSourceState::off());
            if (events_.level) {
                events_.level(0);
            }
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
    held->finish([held, scheduler = &mainThread_, done]() mutable {
        // Dropped on a later turn, never inside its own completion.
        scheduler->post([held = std::move(held)] {});
        if (done) {
            done();
        }
    });
}

} // namespace velmo::core
