#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "support/EventLoopWait.h"

#include <gtest/gtest.h>
#include <thread>

using namespace velmo::core;
using velmo::test::waitUntil;

namespace {

TEST(EventLoopScheduler, RunsTimersOnTheEventLoopAndHonoursCancel) {
    EventLoopScheduler scheduler;
    std::vector<int> order;
    auto second = scheduler.singleShot(0.02, [&] { order.push_back(2); });
    auto first = scheduler.singleShot(0, [&] { order.push_back(1); });
    auto cancelled = scheduler.singleShot(0.01, [&] { order.push_back(99); });
    cancelled.cancel();
    EXPECT_TRUE(second.isPending());
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }, 2000));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(second.isPending());
    EXPECT_FALSE(waitUntil([&] { return order.size() > 2; }, 50));
}

TEST(EventLoopScheduler, PostFromWorkerThreadRunsOnMainThread) {
    EventLoopScheduler scheduler;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] { scheduler.post([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return ranOn != std::thread::id(); }, 2000));
    EXPECT_EQ(ranOn, mainThread);
}

TEST(EventLoopScheduler, NothingRunsAfterTheSchedulerIsGone) {
    bool ran = false;
    Timer timer;
    {
        EventLoopScheduler scheduler;
        timer = scheduler.singleShot(0, [&] { ran = true; });
        scheduler.post([&] { ran = true; });
    }
    EXPECT_FALSE(waitUntil([&] { return ran; }, 50));
    EXPECT_FALSE(timer.isPending());
}

TEST(SystemClock, WallAndMonotonicClocksAdvance) {
    const auto& clock = SystemClock::shared();
    EXPECT_GT(clock.now(), 1.6e9);
    const double before = clock.monotonicNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(clock.monotonicNow(), before);
}

} // namespace
