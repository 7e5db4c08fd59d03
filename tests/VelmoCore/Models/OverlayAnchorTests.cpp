/*
 * Checks the grid of overlay anchors: a top and a bottom row, with columns numbered -1, 0 and 1
 * from left to right. isTop() and horizontal() give an anchor's place, moved() finds the neighbour
 * for a step, and fromName() reads an anchor from text.
 */
#include "Settings/OverlayAnchor.h"

#include <gtest/gtest.h>
#include <limits>

using namespace velmo::core;

namespace {

using enum OverlayAnchor;

TEST(OverlayAnchor, RowsAndColumnsPlaceEveryAnchorOnce) {
    for (const OverlayAnchor anchor : allCases<OverlayAnchor>()) {
        for (const OverlayAnchor other : allCases<OverlayAnchor>()) {
            // Comparing all pairs, each anchor with itself included, shows that row and column
            // together identify an anchor.
            const bool samePlace = isTop(anchor) == isTop(other) && horizontal(anchor) == horizontal(other);
            EXPECT_EQ(samePlace, anchor == other)
                << name(anchor).toStdString() << " " << name(other).toStdString();
        }
    }
    EXPECT_TRUE(isTop(topRight));
    EXPECT_FALSE(isTop(bottomLeft));
    EXPECT_EQ(horizontal(bottomLeft), -1);
    EXPECT_EQ(horizontal(topCenter), 0);
    EXPECT_EQ(horizontal(bottomRight), 1);
}

TEST(OverlayAnchor, Moved) {
    struct Case {
        OverlayAnchor from;
        int dx;
        int dy;
        std::optional<OverlayAnchor> to;
    };
    // A positive dy goes up. The column stops at the edge: from topRight, column 1, a dx of -5
    // ends at -1, which is topLeft. One blocked direction does not cancel the other, so
    // bottomCenter by 2, -1 still reaches bottomRight. The result is empty when the anchor would
    // stay where it is.
    const Case cases[] = {
        {topCenter, 1, 0, topRight},
        {topCenter, -1, 0, topLeft},
        {topCenter, 0, -1, bottomCenter},
        {topCenter, 0, 1, std::nullopt}, // already in the top row
        {topRight, 1, 0, std::nullopt},  // already in the last column
        {topLeft, -1, 0, std::nullopt},
        {topRight, -5, 0, topLeft},
        {bottomLeft, 1, 1, topCenter},
        {bottomRight, 0, 7, topRight}, // only the sign of dy counts
        {topLeft, 0, -7, bottomLeft},
        {bottomCenter, 2, -1, bottomRight},
        {bottomCenter, std::numeric_limits<int>::max(), 0, bottomRight},
        {bottomCenter, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), topLeft},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moved(c.from, c.dx, c.dy), c.to)
            << name(c.from).toStdString() << " by " << c.dx << ", " << c.dy;
    }
}

// A zero step gives no anchor rather than the same one, so callers can tell that nothing changed.
TEST(OverlayAnchor, StandingStillMovesNowhere) {
    for (const OverlayAnchor anchor : allCases<OverlayAnchor>()) {
        EXPECT_EQ(moved(anchor, 0, 0), std::nullopt) << name(anchor).toStdString();
    }
}

TEST(OverlayAnchor, NamesAreReadExactly) {
    EXPECT_EQ(fromName<OverlayAnchor>(u"topCenter"), topCenter);
    EXPECT_EQ(fromName<OverlayAnchor>(u"topcenter"), std::nullopt);
    EXPECT_EQ(fromName<OverlayAnchor>(u"TopCenter"), std::nullopt);
    EXPECT_EQ(fromName<OverlayAnchor>(u"topCentre"), std::nullopt);
    EXPECT_EQ(fromName<OverlayAnchor>(u""), std::nullopt);
}

} // namespace
