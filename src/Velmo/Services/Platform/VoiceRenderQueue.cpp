/*
 * Passes jobs from render() to a worker thread through a locked deque, and each result back to the
 * main thread as a posted task. A job is shared by the deque, the worker, the task and the
 * caller's handle, so each may let go of it in any order.
 */
#include "Services/Platform/VoiceRenderQueue.h"

#include "Runtime/Scheduler.h"

namespace velmo::app {

struct VoiceRenderQueue::Job {
    QString text;
    std::atomic<bool> cancelled = false;
    // Main thread only.
    std::function<void(SystemVoice::Result)> done;
};

class VoiceRenderQueue::JobHandle final : public core::RequestHandle::Operation {
public:
    explicit JobHandle(std::shared_ptr<Job> job) : job_(std::move(job)) {}
    ~JobHandle() override {
        job_->cancelled = true;
        job_->done = nullptr;
    }

private:
    std::shared_ptr<Job> job_;
};

// `thread_` is the last member, so what run() uses exists before the thread starts.
VoiceRenderQueue::VoiceRenderQueue(core::Scheduler& mainThread, Renderer renderer)
    : mainThread_(mainThread), renderer_(std::move(renderer)), thread_([this] { run(); }) {}

VoiceRenderQueue::~VoiceRenderQueue() {
    {
        // Set under the lock, so the worker cannot miss it between its test and its wait. Lines
        // still waiting are dropped unrendered.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        if (rendering_) {
            rendering_->cancelled = true;
        }
    }
    changed_.notify_all();
    thread_.join();
}

core::RequestHandle VoiceRenderQueue::render(const QString& text,
                                             std::function<void(SystemVoice::Result)> done) {
    auto job = std::make_shared<Job>();
    job->text = text;
    job->done = std::move(done);
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    changed_.notify_all();
    return core::RequestHandle(std::make_unique<JobHandle>(job));
}

void VoiceRenderQueue::run() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the lock that took the job, so the destructor can cancel it.
            rendering_ = job;
        }
        SystemVoice::Result speech = job->cancelled ? std::nullopt : renderer_(job->text, job->cancelled);
        {
            const std::lock_guard lock(mutex_);
            rendering_.reset();
        }
        if (job->cancelled) {
            continue;
        }
        mainThread_.post([job, speech = std::move(speech)] {
            // Null when the handle was dropped after the post; the speech is then discarded.
            if (auto done = std::exchange(job->done, nullptr)) {
                done(speech);
            }
        });
    }
}

} // namespace velmo::app
