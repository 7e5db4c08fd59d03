/*
 * Checks the functions that hold overlay settings within their limits. Opacity and zoom are also
 * rounded to a step, while the font size index and the answer height are just held between two
 * ends. The defaults must pass through unchanged.
 */
#include "Settings/OverlayTuning.h"

#include <gtest/gtest.h>
#include <limits>
#include <utility>

using namespace velmo::core;

namespace {

// Steps are tens from 20 to 100, and halves go up: 84 gives 80, 85 gives 90. An input of 7 is
// nearest to 10, which lies below the range, so it ends at 20.
TEST(OverlayTuning, ClampOpacityRoundsToTheNearestStep) {
    const std::pair<int, int> cases[] = {
        {84, 80},
        {85, 90},
        {25, 30},
        {94, 90},
        {95, 100},
        {7, 20},
        {-40, 20},
        {130, 100},
        {20, 20},
        {100, 100},
        {80, 80},
        {15, 20},
        {std::numeric_limits<int>::min(), 20},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(OverlayTuning::clampOpacity(input), expected) << input;
    }
}

TEST(OverlayTuning, ClampFontSizeIndexStaysWithinTheSizes) {
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 3}, {99, 3}};
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(OverlayTuning::clampFontSizeIndex(input), expected) << input;
    }
    EXPECT_EQ(OverlayTuning::fontSizes[OverlayTuning::defaultFontSizeIndex], 14);
}

// The range is 0.7 to 1.6. The doubles are compared exactly, so the way a tenth is computed
// matters: 7 * 0.1 lands just above 0.7, while 7 / 10.0 equals it.
TEST(OverlayTuning, ClampZoomRoundsToTheNearestTenth) {
    const std::pair<double, double> cases[] = {
        {0.7, 0.7},  {0.3, 0.7},  {-1, 0.7},  {0.71, 0.7}, {0.75, 0.8}, {1.04, 1.0},
        {1.25, 1.3}, {1.55, 1.6}, {1.6, 1.6}, {2, 1.6},    {1.0, 1.0},  {0.7000001, 0.7},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(OverlayTuning::clampZoom(input), expected) << input;
    }
}

// Heights have no step, so 412.5 stays as it is between 180 and 900.
TEST(OverlayTuning, ClampAnswerHeightKeepsValuesInside) {
    const std::pair<double, double> cases[] = {
        {180, 180}, {179.9, 180}, {-5, 180}, {412.5, 412.5}, {900, 900}, {900.5, 900}, {5000, 900},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(OverlayTuning::clampAnswerHeight(input), expected) << input;
    }
}

TEST(OverlayTuning, DefaultsLieWithinTheirRangesAndSteps) {
    EXPECT_EQ(OverlayTuning::clampOpacity(OverlayTuning::defaultOpacity), OverlayTuning::defaultOpacity);
    EXPECT_EQ(OverlayTuning::clampAnswerHeight(OverlayTuning::defaultAnswerHeight),
              OverlayTuning::defaultAnswerHeight);
    EXPECT_EQ(OverlayTuning::clampZoom(1.0), 1.0);
}

} // namespace
