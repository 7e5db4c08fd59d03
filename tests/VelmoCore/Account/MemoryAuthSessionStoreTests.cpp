/*
 * Checks that a session store in memory applies loads and saves in call order, yet completes them
 * only when the scheduler runs.
 */
#include "Account/MemoryAuthSessionStore.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

TEST(MemoryAuthSessionStoreTest, KeepsItsSessionUntilAnotherIsSaved) {
    test::VirtualTime time;
    const AuthSession first{QStringLiteral("a"), QStringLiteral("r"), 5, {}, {}};
    MemoryAuthSessionStore store(first, time);
    std::vector<std::optional<AuthSession>> loaded;
    // This load must answer with the session held at the call, although a save of nothing follows
    // before its completion runs.
    store.load([&](std::optional<AuthSession> session) { loaded.push_back(session); });
    store.save(std::nullopt);
    store.load([&](std::optional<AuthSession> session) { loaded.push_back(session); });
    // Completions never run inside the call.
    EXPECT_TRUE(loaded.empty());
    time.runPending();
    EXPECT_EQ(loaded, (std::vector<std::optional<AuthSession>>{first, std::nullopt}));
}

} // namespace
} // namespace velmo::core
