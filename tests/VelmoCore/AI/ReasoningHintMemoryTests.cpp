/*
 * Checks a memory that maps a model to the reasoning effort to send in place of the preferred one.
 * Recorded entries are read back through effort(), and stepDown() names the next weaker value to
 * try.
 */
#include "AI/ReasoningHintMemory.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace velmo::core {
namespace {

using namespace Qt::StringLiterals;

TEST(ReasoningHintMemoryTest, AnEntryOverridesThePreferredEffortButNeverAnAbsentOne) {
    ReasoningHintMemory memory;
    EXPECT_EQ(memory.effort(u"m"_s, u"none"_s), u"none"_s);
    memory.record(u"m"_s, u"minimal"_s);
    EXPECT_EQ(memory.effort(u"m"_s, u"none"_s), u"minimal"_s);
    // Recording an absent effort is an entry of its own: it suppresses the preferred value instead
    // of restoring it.
    memory.record(u"m"_s, std::nullopt);
    EXPECT_EQ(memory.effort(u"m"_s, u"none"_s), std::nullopt);
    memory.record(u"n"_s, u"minimal"_s);
    EXPECT_EQ(memory.effort(u"n"_s, std::nullopt), std::nullopt);
    EXPECT_EQ(memory.effort(u"other"_s, u"high"_s), u"high"_s);
}

TEST(ReasoningHintMemoryTest, StepsDownFromNoneToMinimalToNothing) {
    EXPECT_EQ(ReasoningHintMemory::stepDown(u"none"_s), u"minimal"_s);
    EXPECT_EQ(ReasoningHintMemory::stepDown(u"minimal"_s), std::nullopt);
    // The comparison is case-sensitive, so "None" counts as an unknown value and steps down to
    // nothing.
    EXPECT_EQ(ReasoningHintMemory::stepDown(u"None"_s), std::nullopt);
    EXPECT_EQ(&ReasoningHintMemory::shared(), &ReasoningHintMemory::shared());
}

TEST(ReasoningHintMemoryTest, MayBeUsedFromSeveralThreadsAtOnce) {
    ReasoningHintMemory memory;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value because it changes while the threads run. Fifty
        // shared keys make them collide often.
        threads.emplace_back([&memory, t] {
            for (int i = 0; i < 2000; ++i) {
                memory.record(QString::number(i % 50),
                              t % 2 ? std::optional<QString>(u"minimal"_s) : std::nullopt);
                (void)memory.effort(QString::number(i % 50), u"none"_s);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto effort = memory.effort(u"7"_s, u"none"_s);
    // Even threads record nothing and odd ones "minimal", so either may have written last. Getting
    // "none" back would mean the entry was lost.
    EXPECT_TRUE(!effort || *effort == u"minimal"_s);
}

} // namespace
} // namespace velmo::core
