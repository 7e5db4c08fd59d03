#pragma once

#include "Services/SystemVoice.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

// Renders lines of speech one after another on a thread of its own and posts each result to the
// main thread. The renderer runs on that thread only; it should return early once `cancelled` is
// set, which happens when a line's handle is dropped or the queue is destroyed. Destroying the
// queue waits for the thread; `mainThread` must outlive the queue.
class VoiceRenderQueue {
public:
    using Renderer =
        std::function<SystemVoice::Result(const QString& text, const std::atomic<bool>& cancelled)>;

    VoiceRenderQueue(core::Scheduler& mainThread, Renderer renderer);
    ~VoiceRenderQueue();
    VoiceRenderQueue(const VoiceRenderQueue&) = delete;
    VoiceRenderQueue& operator=(const VoiceRenderQueue&) = delete;

    // As SystemVoice::render.
    [[nodiscard]] core::RequestHandle render(const QString& text,
                                             std::function<void(SystemVoice::Result)> done);

private:
    struct Job;
    class JobHandle;

    void run();

    core::Scheduler& mainThread_;
    const Renderer renderer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> jobs_;
    std::shared_ptr<Job> rendering_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velmo::app
