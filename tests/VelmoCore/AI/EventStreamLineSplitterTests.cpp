#include "AI/EventStreamLineSplitter.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

std::vector<QByteArray> split(const std::vector<QByteArray>& pieces) {
    EventStreamLineSplitter splitter;
    std::vector<QByteArray> lines;
    const auto collect = [&](QByteArrayView line) { lines.push_back(line.toByteArray()); };
    for (const auto& piece : pieces) {
        EXPECT_TRUE(splitter.feed(piece, collect));
    }
    splitter.finish(collect);
    return lines;
}

TEST(EventStreamLineSplitter, SplitsAtEveryKindOfBreak) {
    EXPECT_EQ(split({"a\nb\rc\r\nd"}), (std::vector<QByteArray>{"a", "b", "c", "d"}));
    EXPECT_EQ(split({"a\n\nb\r\r\n"}), (std::vector<QByteArray>{"a", "", "b", ""}));
}

TEST(EventStreamLineSplitter, JoinsLinesAndBreaksSplitAcrossPieces) {
    // CR LF split between two pieces is one break, not two.
    EXPECT_EQ(split({"data: one\r", "\ndata: two\r", "\r\n"}),
              (std::vector<QByteArray>{"data: one", "data: two", ""}));
    EXPECT_EQ(split({"da", "ta: x", "yz\n", "tail"}), (std::vector<QByteArray>{"data: xyz", "tail"}));
    EXPECT_EQ(split({"a\r", "", "\nb"}), (std::vector<QByteArray>{"a", "b"}));
}

TEST(EventStreamLineSplitter, FailsOnALineOverTheLimit) {
    const QByteArray limit(EventStreamLineSplitter::maxLineBytes, 'x');
    {
        EventStreamLineSplitter splitter;
        int lines = 0;
        EXPECT_TRUE(splitter.feed(limit + "\n", [&](QByteArrayView) { ++lines; }));
        EXPECT_EQ(lines, 1);
    }
    {
        EventStreamLineSplitter splitter;
        EXPECT_TRUE(splitter.feed(limit, [](QByteArrayView) {}));
        EXPECT_FALSE(splitter.feed("y", [](QByteArrayView) {}));
        EXPECT_TRUE(splitter.hasFailed());
        EXPECT_FALSE(splitter.feed("\nshort\n", [](QByteArrayView) { ADD_FAILURE(); }));
    }
    {
        EventStreamLineSplitter splitter;
        EXPECT_FALSE(splitter.feed(limit + "y\n", [](QByteArrayView) { ADD_FAILURE(); }));
    }
}

} // namespace
} // namespace velmo::core
