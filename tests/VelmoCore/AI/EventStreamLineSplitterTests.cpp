/*
 * Checks that an event stream is cut into the same lines however the network splits it. Pieces go
 * through feed() in order, and finish() hands over a last line that has no break. The limit on
 * line length is tested from both sides, since an overlong line fails the splitter for good.
 */
#include "AI/EventStreamLineSplitter.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

// Collects the lines of several pieces; each line is copied because the callback gets only a view.
std::vector<QByteArray> split(const std::vector<QByteArray>& pieces) {
    EventStreamLineSplitter splitter;
    std::vector<QByteArray> lines;
    const auto collect = [&](QByteArrayView line) { lines.push_back(line.toByteArray()); };
    for (const auto& piece : pieces) {
        EXPECT_EQ(splitter.feed(piece, collect), std::nullopt);
    }
    // Needed for a line without a break at its end, such as "d" or "tail" in the tests below.
    splitter.finish(collect);
    return lines;
}

TEST(EventStreamLineSplitter, SplitsAtEveryKindOfBreak) {
    EXPECT_EQ(split({"a\nb\rc\r\nd"}), (std::vector<QByteArray>{"a", "b", "c", "d"}));
    // After "b", the first CR ends that line and the CR LF ends an empty one. Nothing follows the
    // last break, so finish() adds no further line.
    EXPECT_EQ(split({"a\n\nb\r\r\n"}), (std::vector<QByteArray>{"a", "", "b", ""}));
}

TEST(EventStreamLineSplitter, JoinsLinesAndBreaksSplitAcrossPieces) {
    // CR LF split between two pieces is one break, not two.
    EXPECT_EQ(split({"data: one\r", "\ndata: two\r", "\r\n"}),
              (std::vector<QByteArray>{"data: one", "data: two", ""}));
    EXPECT_EQ(split({"da", "ta: x", "yz\n", "tail"}), (std::vector<QByteArray>{"data: xyz", "tail"}));
    // The empty piece between CR and LF must not make the splitter forget the CR, or the LF would
    // count as a second break.
    EXPECT_EQ(split({"a\r", "", "\nb"}), (std::vector<QByteArray>{"a", "b"}));
}

TEST(EventStreamLineSplitter, ALineOverTheLimitIsANetworkError) {
    const QByteArray limit(EventStreamLineSplitter::maxLineBytes, 'x');
    const auto ignore = [](QByteArrayView) {};
    const auto unexpected = [](QByteArrayView) { ADD_FAILURE(); };
    {
        EventStreamLineSplitter splitter;
        int lines = 0;
        // A line of exactly the limit passes, and its break is not counted.
        EXPECT_EQ(splitter.feed(limit + "\n", [&](QByteArrayView) { ++lines; }), std::nullopt);
        EXPECT_EQ(lines, 1);
    }
    {
        // Grown over several pieces, and failed for good.
        EventStreamLineSplitter splitter;
        EXPECT_EQ(splitter.feed(limit.left(10), ignore), std::nullopt);
        // 10 bytes and the rest add up to exactly the limit, so the single "y" is the byte that
        // goes over.
        EXPECT_EQ(splitter.feed(limit.mid(10), ignore), std::nullopt);
        EXPECT_EQ(splitter.feed("y", ignore), HttpError::lineTooLong());
        // The break would start a fresh short line, but the error stays and no line is delivered.
        EXPECT_EQ(splitter.feed("\nshort\n", unexpected), HttpError::lineTooLong());
        EXPECT_FALSE(HttpError::lineTooLong().isStall());
    }
    {
        EventStreamLineSplitter splitter;
        // The limit also holds when the overlong line and its break come in one piece.
        EXPECT_EQ(splitter.feed(limit + "y\n", unexpected), HttpError::lineTooLong());
    }
}

} // namespace
} // namespace velmo::core
