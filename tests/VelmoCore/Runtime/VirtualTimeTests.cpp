#include "support/VirtualTime.h"

#include <QString>
#include <gtest/gtest.h>
#include <thread>

using velmo::core::Timer;
using velmo::test::VirtualTime;

namespace {

TEST(VirtualTime, TimersRunInDueOrderAndOnlyWhenDue) {
    VirtualTime time;
    std::vector<QString> log;
    const double start = time.now();
    auto late =
        time.singleShot(4, [&] { log.push_back(QStringLiteral("4s at %1").arg(time.now() - start)); });
    auto early =
        time.singleShot(0.9, [&] { log.push_back(QStringLiteral("0.9s at %1").arg(time.now() - start)); });
    auto tie = time.singleShot(0.9, [&] { log.push_back(QStringLiteral("second 0.9s")); });
    time.advance(0.5);
    EXPECT_TRUE(log.empty());
    time.advance(4);
    EXPECT_EQ(log, (std::vector<QString>{"0.9s at 0.9", "second 0.9s", "4s at 4"}));
    EXPECT_DOUBLE_EQ(time.now() - start, 4.5);
    EXPECT_DOUBLE_EQ(time.monotonicNow(), 4.5);
    EXPECT_FALSE(early.isPending());
}

TEST(VirtualTime, CancelledOrDroppedTimersNeverRun) {
    VirtualTime time;
    int runs = 0;
    auto cancelled = time.singleShot(1, [&] { ++runs; });
    cancelled.cancel();
    {
        auto dropped = time.singleShot(1, [&] { ++runs; });
    }
    Timer replaced = time.singleShot(1, [&] { runs += 10; });
    replaced = time.singleShot(2, [&] { runs += 100; });
    EXPECT_EQ(time.pendingTimerCount(), 1u);
    time.advance(3);
    EXPECT_EQ(runs, 100);
}

TEST(VirtualTime, TimersScheduledWhileAdvancingRunInTheSameAdvance) {
    VirtualTime time;
    std::vector<double> firedAt;
    Timer repeat;
    std::function<void()> tick = [&] {
        firedAt.push_back(time.monotonicNow());
        if (firedAt.size() < 3) {
            repeat = time.singleShot(1.5, tick);
        }
    };
    repeat = time.singleShot(1.5, tick);
    time.advance(10);
    EXPECT_EQ(firedAt, (std::vector<double>{1.5, 3.0, 4.5}));
}

TEST(VirtualTime, PostsFromOtherThreadsRunInOrderOnTheTestThread) {
    VirtualTime time;
    std::vector<int> seen;
    const auto testThread = std::this_thread::get_id();
    bool allOnTestThread = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            time.post([&, i] {
                allOnTestThread = allOnTestThread && std::this_thread::get_id() == testThread;
                seen.push_back(i);
            });
        }
    });
    worker.join();
    time.runPending();
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(allOnTestThread);
}

} // namespace
