#pragma once

#include "Services/SystemVoice.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

// The system voice: espeak-ng renders each line into memory (22050 Hz mono 16-bit) on a thread of
// this voice's own, one line after another; results are posted to the main thread. espeak-ng keeps
// global state, so renderings of all instances in the process take turns. Cancelling a handle
// stops its rendering at the next block of samples. Destroying the voice stops the rendering and
// waits for the thread; `mainThread` must outlive the voice.
class EspeakVoice final : public SystemVoice {
public:
    explicit EspeakVoice(core::Scheduler& mainThread);
    ~EspeakVoice() override;
    EspeakVoice(const EspeakVoice&) = delete;
    EspeakVoice& operator=(const EspeakVoice&) = delete;

    core::RequestHandle render(const QString& text, std::function<void(Result)> done) override;

private:
    struct Job;
    class JobHandle;

    void run();

    core::Scheduler& mainThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> jobs_;
    std::shared_ptr<Job> rendering_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velmo::app
