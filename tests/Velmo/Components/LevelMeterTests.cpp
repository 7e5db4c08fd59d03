/*
 * Checks how an input level becomes a meter's bar, first as plain arithmetic and then on rendered
 * widgets. The scale tests call static functions that turn a level into a fill share, a truncated
 * percentage and a width. The widget tests set a level, render the meter and count pixels of its
 * colour along the middle row, so the drawing is held to the same numbers as the arithmetic. The
 * last test swaps the shared animation timing, which has to be set before the level it should
 * affect.
 */
#include "Components/AnimationTiming.h"
#include "Components/LevelMeter.h"
#include "Components/LevelMeterScale.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Support/WidgetImage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace velmo::app;
using velmo::test::colorsNear;
using velmo::test::renderWidget;

namespace {

struct LevelCase {
    const char* name;
    double level;
    double fill;
    int percent;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelMeterScaleTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelMeterScaleTest, ShapesTheFillAndTruncatesThePercentage) {
    const LevelCase& c = GetParam();
    // The expected fill is min(1, 6 × level) to the power 0.6: 0.125 gives 0.75 and then 0.8415.
    // The percentage skips the power and truncates, so 0.0625 gives 37.5 and shows 37.
    EXPECT_NEAR(LevelMeterScale::fill(c.level), c.fill, 0.001);
    EXPECT_EQ(LevelMeterScale::percent(c.level), c.percent);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelMeterScaleTest,
    testing::Values(LevelCase{"silence", 0.0, 0.0, 0}, LevelCase{"quiet", 0.0625, 0.5555, 37},
                    LevelCase{"speech", 0.125, 0.8415, 75}, LevelCase{"fullScale", 1.0 / 6.0, 1.0, 100},
                    LevelCase{"loud", 0.5, 1.0, 100}, LevelCase{"negative", -0.1, 0.0, 0},
                    LevelCase{"notANumber", std::numeric_limits<double>::quiet_NaN(), 0.0, 0},
                    LevelCase{"infinite", std::numeric_limits<double>::infinity(), 1.0, 100}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST(LevelMeterScaleWidthTest, NeverDrawsLessThanASliver) {
    EXPECT_DOUBLE_EQ(LevelMeterScale::fillWidth(0, 200), 2.0);
    // Level 0.001 gives 200 × 0.0464, about 9.3, so the minimum of 2 no longer decides here.
    EXPECT_DOUBLE_EQ(LevelMeterScale::fillWidth(0.001, 200), std::max(2.0, 200 * std::pow(0.006, 0.6)));
    EXPECT_DOUBLE_EQ(LevelMeterScale::fillWidth(1, 200), 200.0);
}

// The fill's length along the middle row, in pixels mostly of the meter's colour.
int filledPixels(const QImage& image, const QColor& color) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, image.height() / 2);
        // The colour is compared without its alpha; the alpha test then drops pixels that are half
        // covered or less, such as the faint track.
        count +=
            colorsNear(QColor(pixel.red(), pixel.green(), pixel.blue()), color, 40) && pixel.alpha() > 128;
    }
    return count;
}

TEST(LevelMeterTest, FillsItsShareOfTheBarAtEveryZoom) {
    for (const double zoom : {1.0, 1.6}) {
        for (const auto& [level, share] : {std::pair{0.125, 0.8415}, {0.0625, 0.5555}, {0.5, 1.0}}) {
            SCOPED_TRACE(std::to_string(zoom) + " " + std::to_string(level));
            LevelMeter meter(Theme::live());
            meter.setAttribute(Qt::WA_TranslucentBackground);
            SchemePalette::apply(&meter, ColorScheme::dark);
            meter.setMetrics(Metrics(zoom));
            meter.resize(200, meter.sizeHint().height());
            // These levels are exact in binary, so the cast to float cannot push a truncated
            // percentage down by one.
            meter.setLevel(float(level));
            const QImage image = renderWidget(meter);
            EXPECT_EQ(image.height(), std::lround(5 * zoom));
            // At 0.125 that is 168.3 of 200 pixels; the slack of 2 takes up the bar's ends.
            EXPECT_NEAR(filledPixels(image, Theme::live()), 200 * share, 2);
            EXPECT_EQ(meter.accessibleDescription(),
                      QStringLiteral("%1 percent").arg(LevelMeterScale::percent(level)));
        }
    }
}

TEST(LevelMeterTest, SilenceLeavesATwoPointSliverOnTheTrack) {
    LevelMeter meter(Theme::live());
    meter.setAttribute(Qt::WA_TranslucentBackground);
    SchemePalette::apply(&meter, ColorScheme::light);
    meter.resize(120, 5);
    meter.setLevel(0);
    const QImage image = renderWidget(meter);
    EXPECT_LE(filledPixels(image, Theme::live()), 2);
    // The rest is the faint track.
    QColor track = Theme::secondary().resolved(ColorScheme::light);
    track.setAlphaF(track.alphaF() * 0.18f);
    // The middle of the bar, far to the right of the sliver.
    EXPECT_TRUE(colorsNear(image.pixelColor(60, 2), track, 2));
    EXPECT_EQ(meter.accessibleName(), QStringLiteral("Input level"));
    EXPECT_EQ(meter.accessibleDescription(), QStringLiteral("0 percent"));
}

TEST(LevelMeterTest, FollowsANewLevelOverTheLevelTime) {
    AnimationTiming timing = AnimationTiming::standard();
    // A minute is so long that the check right after setLevel still finds the animation near its
    // start.
    timing.levelChangeMs = 60'000;
    AnimationTiming::setCurrent(timing);
    LevelMeter meter(Theme::live());
    meter.resize(100, 5);
    meter.show();
    meter.setLevel(0.5f);
    // It has only just set out for the full bar.
    EXPECT_LT(meter.shownFill(), 0.5);
    AnimationTiming::setCurrent(AnimationTiming::instant());
    meter.setLevel(0.125f);
    EXPECT_NEAR(meter.shownFill(), 0.8415, 0.001);
}

} // namespace
