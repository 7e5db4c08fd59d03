/*
 * Checks the set of running refinement requests with a hand-driven clock and a scripted service,
 * so no test really waits. Each task is added under a key and gets a token that finish must
 * present later. Waiting ends either at the time limit, which stops whatever is left, or once the
 * set is empty and settleIfIdle is called. The refiner counts the requests whose handles were
 * dropped unanswered.
 */
#include "Live/RefinementTasks.h"
#include "ScriptedRefiner.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>
#include <memory>

using namespace velmo::core;
using velmo::test::ScriptedRefiner;
using velmo::test::VirtualTime;

namespace {

TEST(RefinementTasks, WaitingStopsAfterTheLimitWhateverTheRequestsDo) {
    VirtualTime time;
    ScriptedRefiner refiner;
    RefinementTasks tasks(time);
    const auto first =
        tasks.add(QStringLiteral("a"), nullptr, refiner.transcribe({}, std::nullopt, [](auto) {}));
    const auto second =
        tasks.add(QStringLiteral("b"), nullptr, refiner.transcribe({}, std::nullopt, [](auto) {}));
    EXPECT_NE(first, second);
    bool done = false;
    tasks.waitForAll(6, [&] { done = true; });
    // The two steps add up to the limit of 6: just short of it the callback must still hold back.
    time.advance(5.999);
    EXPECT_FALSE(done);
    time.advance(0.001);
    EXPECT_TRUE(done);
    EXPECT_EQ(refiner.stopped, 2);
    EXPECT_TRUE(tasks.isEmpty());
    // A late report finds its task gone.
    EXPECT_FALSE(tasks.finish(QStringLiteral("a"), first));
}

TEST(RefinementTasks, WaitingEndsWhenTheLastTaskFinishes) {
    VirtualTime time;
    ScriptedRefiner refiner;
    RefinementTasks tasks(time);
    const auto a = tasks.add(QStringLiteral("a"), nullptr, refiner.transcribe({}, std::nullopt, [](auto) {}));
    const auto b = tasks.add(QStringLiteral("b"), nullptr, refiner.transcribe({}, std::nullopt, [](auto) {}));
    int done = 0;
    tasks.waitForAll(6, [&] { ++done; });
    EXPECT_TRUE(tasks.finish(QStringLiteral("a"), a));
    // Task b is still running, so settling changes nothing here.
    tasks.settleIfIdle();
    EXPECT_EQ(done, 0);
    time.advance(1);
    EXPECT_TRUE(tasks.finish(QStringLiteral("b"), b));
    // Finishing the last task does not run the callback by itself; settleIfIdle does.
    EXPECT_EQ(done, 0);
    tasks.settleIfIdle();
    EXPECT_EQ(done, 1);
    // Passes the original limit, where a timer left behind would call back a second time.
    time.advance(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(time.pendingTimerCount(), 0u);
}

TEST(RefinementTasks, NothingToWaitForEndsAtOnce) {
    VirtualTime time;
    RefinementTasks tasks(time);
    bool done = false;
    tasks.waitForAll(6, [&] { done = true; });
    EXPECT_TRUE(done);
}

TEST(RefinementTasks, AReplacedTaskIsStoppedAndItsTokenGoesStale) {
    VirtualTime time;
    ScriptedRefiner refiner;
    RefinementTasks tasks(time);
    const auto old =
        tasks.add(QStringLiteral("a"), nullptr, refiner.transcribe({}, std::nullopt, [](auto) {}));
    const auto fresh =
        tasks.add(QStringLiteral("a"), nullptr, refiner.transcribe({}, std::nullopt, [](auto) {}));
    // Replacing the entry under the same key drops the first handle, whose request was unanswered.
    EXPECT_EQ(refiner.stopped, 1);
    EXPECT_EQ(tasks.count(), 1u);
    EXPECT_FALSE(tasks.finish(QStringLiteral("a"), old));
    EXPECT_TRUE(tasks.finish(QStringLiteral("a"), fresh));
}

} // namespace
