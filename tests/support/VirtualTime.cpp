/*
 * Runs timers and posted actions on the test's thread as virtual time is advanced. Timers sit in a
 * map ordered by due time and sequence number, and their handles refer to the entries weakly.
 */
#include "support/VirtualTime.h"

#include <algorithm>

namespace velmo::test {

struct VirtualTime::Entry {
    std::function<void()> action;
    bool pending = true;
};

class VirtualTime::Control final : public core::Timer::Control {
public:
    explicit Control(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    void cancel() override {
        if (auto entry = entry_.lock()) {
            // The entry stays in the map until its time comes, but its action is dropped now,
            // releasing whatever it captured.
            entry->pending = false;
            entry->action = nullptr;
        }
    }
    bool isPending() const override {
        auto entry = entry_.lock();
        return entry && entry->pending;
    }

private:
    std::weak_ptr<Entry> entry_;
};

VirtualTime::VirtualTime(double start) : wallOffset_(start) {}
VirtualTime::~VirtualTime() = default;

double VirtualTime::now() const {
    return wallOffset_ + elapsed_;
}

double VirtualTime::monotonicNow() const {
    return elapsed_;
}

core::Timer VirtualTime::singleShot(double seconds, std::function<void()> action) {
    scheduledDelays_.push_back(seconds);
    auto entry = std::make_shared<Entry>();
    entry->action = std::move(action);
    timers_.emplace(std::make_pair(elapsed_ + std::max(0.0, seconds), nextSequence_++), entry);
    return core::Timer(std::make_shared<Control>(entry));
}

void VirtualTime::post(std::function<void()> action) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(action));
}

bool VirtualTime::runPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(postedMutex_);
        // Actions run without the lock, so they may post more; those land in the next batch.
        batch.swap(posted_);
    }
    for (auto& action : batch) {
        action();
    }
    return !batch.empty();
}

bool VirtualTime::runNextDue(double limit) {
    while (!timers_.empty()) {
        auto it = timers_.begin();
        if (it->first.first > limit) {
            return false;
        }
        auto entry = it->second;
        elapsed_ = std::max(elapsed_, it->first.first);
        timers_.erase(it);
        if (entry->pending) {
            // Cleared and moved out first, so an action that cancels its own timer does not
            // destroy itself while running.
            entry->pending = false;
            auto action = std::move(entry->action);
            action();
            return true;
        }
    }
    return false;
}

void VirtualTime::advance(double seconds) {
    const double target = elapsed_ + std::max(0.0, seconds);
    for (;;) {
        while (runPosted()) {
        }
        if (!runNextDue(target)) {
            // Catches an action posted from another thread since the drain above; it may have
            // scheduled a due timer, so the loop repeats.
            if (!runPosted()) {
                break;
            }
        }
    }
    elapsed_ = target;
}

void VirtualTime::runPending() {
    advance(0);
}

void VirtualTime::setWallClock(double secondsSince1970) {
    // Timers follow `elapsed_`, so only `now` jumps: at elapsed 10, setting 1000 stores 990.
    wallOffset_ = secondsSince1970 - elapsed_;
}

std::size_t VirtualTime::pendingTimerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& item) { return item.second->pending; }));
}

} // namespace velmo::test
