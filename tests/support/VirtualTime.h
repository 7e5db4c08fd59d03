#pragma once

#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace velmo::test {

// A clock and scheduler in virtual time: nothing happens until the test advances it. Timers run
// in order of their due time (ties in order of scheduling); posted actions run before timers.
// `post` may be called from any thread; everything else belongs to the test's thread.
class VirtualTime final : public core::Clock, public core::Scheduler {
public:
    explicit VirtualTime(double start = 1'750'000'000.0);
    ~VirtualTime() override;

    double now() const override;
    double monotonicNow() const override;
    core::Timer singleShot(double seconds, std::function<void()> action) override;
    void post(std::function<void()> action) override;

    // Moves time forward by `seconds`, running every posted action and every timer that falls
    // due on the way, including those scheduled while advancing.
    void advance(double seconds);

    // Runs posted actions and timers due at the current time.
    void runPending();

    // Jumps the wall clock without running timers, as a clock change would.
    void setWallClock(double secondsSince1970);

    std::size_t pendingTimerCount() const;

    // The delays of the timers scheduled so far, in order of scheduling.
    const std::vector<double>& scheduledDelays() const { return scheduledDelays_; }

private:
    struct Entry;
    class Control;

    bool runPosted();
    bool runNextDue(double limit);

    double elapsed_ = 0;
    double wallOffset_;
    std::uint64_t nextSequence_ = 0;
    std::map<std::pair<double, std::uint64_t>, std::shared_ptr<Entry>> timers_;
    std::vector<double> scheduledDelays_;
    mutable std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
};

} // namespace velmo::test
