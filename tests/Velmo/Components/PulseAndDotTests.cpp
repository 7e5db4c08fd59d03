/*
 * Drives the listening pulse and the status dot through real widgets and checks what they paint,
 * pixel by pixel. The animation timing is shared static state: a test replaces it, builds or
 * renders a widget under it, and the instant timing is put back at the end. With a clock fixed by
 * the test, a rendered frame depends on the widget's look alone, so exact pixels and whole images
 * can be compared. The tests of running animation wait on the event loop instead, with a limit of
 * three seconds.
 */
#include "Components/AnimationTiming.h"
#include "Components/ListeningPulse.h"
#include "Components/SchemePalette.h"
#include "Components/StatusDot.h"
#include "Components/Theme.h"
#include "Support/WidgetImage.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::test::colorsNear;
using velmo::test::renderWidget;

namespace {

// Instant animations with a clock the test sets; the default timing comes back afterwards.
class TimingTest : public testing::Test {
protected:
    // The clock returns the captured number on each call, so time stands still until this is
    // called again with another value.
    void useClock(qint64 ms) {
        AnimationTiming timing = AnimationTiming::instant();
        timing.clockMs = [ms] { return ms; };
        AnimationTiming::setCurrent(timing);
    }
    void TearDown() override { AnimationTiming::setCurrent(AnimationTiming::instant()); }
};

// Counts the paint events of a widget it is installed on. It returns false so that the widget
// still receives the event and really draws.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

using ListeningPulseTest = TimingTest;

// The phase is the clock modulo the cycle, divided by the cycle: 2400 in a cycle of 1600 leaves
// 800, which is 0.5. A negative clock wraps upwards, so -400 counts as 1200 and gives 0.75, not
// -0.25.
TEST(ListeningPulsePhaseTest, RunsFromZeroToOneOncePerCycle) {
    const struct {
        qint64 clock;
        double phase;
    } cases[] = {{0, 0}, {400, 0.25}, {800, 0.5}, {1600, 0}, {2400, 0.5}, {-400, 0.75}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ListeningPulse::phase(c.clock, 1600), c.phase) << c.clock;
    }
}

TEST_F(ListeningPulseTest, RedrawsOnlyWhileActiveAndShown) {
    ListeningPulse pulse(false, Theme::live(), 8);
    PaintCounter counter;
    pulse.installEventFilter(&counter);
    pulse.show();
    EXPECT_TRUE(velmo::test::waitUntil([&] { return counter.paints > 0; }, 3000));
    EXPECT_FALSE(pulse.isAnimating());
    // The first paint belongs to showing the widget. Counting starts after it, so an idle pulse
    // that went on asking for redraws would raise the number during the twenty rounds below.
    const int before = counter.paints;
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, before);

    pulse.setActive(true);
    EXPECT_TRUE(pulse.isAnimating());
    // Frames keep coming while active.
    const int activeStart = counter.paints;
    EXPECT_TRUE(velmo::test::waitUntil([&] { return counter.paints >= activeStart + 3; }, 3000));

    // Hiding stops the animation although the pulse is still active, and showing it again resumes
    // it without another setActive call. Both conditions have to hold for it to run.
    pulse.hide();
    EXPECT_FALSE(pulse.isAnimating());
    pulse.show();
    EXPECT_TRUE(pulse.isAnimating());
    pulse.setActive(false);
    EXPECT_FALSE(pulse.isAnimating());
}

TEST_F(ListeningPulseTest, ActiveDrawsAHaloAndAGrowingFadingRingInactiveOnlyAGreyDot) {
    // Four fifths into the cycle the ring is 2.2 dots across, beyond the 1.9-dot halo, at 14% opacity.
    useClock(1280);
    const QColor live = Theme::live();
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        ListeningPulse pulse(active, live, 10);
        // Without a translucent background the widget's own fill would make each pixel opaque, and
        // the alpha checks below would measure nothing.
        pulse.setAttribute(Qt::WA_TranslucentBackground);
        SchemePalette::apply(&pulse, ColorScheme::dark);
        pulse.resize(pulse.sizeHint());
        ASSERT_EQ(pulse.size(), QSize(26, 26));
        const QImage image = renderWidget(pulse);
        const QColor dot = image.pixelColor(13, 13);
        // Seven pixels right of the centre lies outside the dot's radius of 5 and inside the
        // halo's radius of 9.5. The ring sample at (20, 4) is about 11 pixels from the centre, so
        // the halo does not reach it.
        const QColor halo = image.pixelColor(13 + 7, 13);
        const QColor ring = image.pixelColor(20, 4);
        if (active) {
            EXPECT_TRUE(colorsNear(dot, live, 1));
            EXPECT_NEAR(halo.alpha(), 0.22 * 255, 4);
            QColor faintLive = live;
            // The expected colour borrows the measured alpha, so this comparison judges the hue
            // alone. The strength of the ring is checked separately, against 0.2 * 0.7 * 255,
            // about 36.
            faintLive.setAlpha(ring.alpha());
            EXPECT_TRUE(colorsNear(ring, faintLive, 2));
            EXPECT_NEAR(ring.alpha(), 0.2 * 0.7 * 255, 10);
        } else {
            QColor grey = Theme::secondary().resolved(ColorScheme::dark);
            grey.setAlphaF(grey.alphaF() * 0.55f);
            EXPECT_TRUE(colorsNear(dot, grey, 2));
            EXPECT_EQ(halo.alpha(), 0);
            EXPECT_EQ(ring.alpha(), 0);
        }
        EXPECT_EQ(pulse.accessibleName(),
                  active ? QStringLiteral("Listening") : QStringLiteral("Not listening"));
    }
}

// One pulse is changed step by step and compared with a new one built for the same look. It is
// rendered once before the first change, so anything it kept from the old look would show up as a
// different image.
TEST_F(ListeningPulseTest, AChangedPulseLooksAsAFreshOneDoes) {
    useClock(1280);
    struct Look {
        Color color = Theme::accent();
        ColorScheme scheme = ColorScheme::dark;
        double zoom = 1;
    };
    // Applies a look and the size that follows from it. The order is the same for the old and the
    // fresh pulse, and neither is made visible here.
    const auto show = [](ListeningPulse& pulse, const Look& look) {
        pulse.setAttribute(Qt::WA_TranslucentBackground);
        pulse.setColor(look.color);
        SchemePalette::apply(&pulse, look.scheme);
        pulse.setMetrics(Metrics(look.zoom));
        pulse.resize(pulse.sizeHint());
    };
    Look look;
    ListeningPulse pulse(true, look.color, 10);
    show(pulse, look);
    renderWidget(pulse);
    const struct {
        const char* change;
        std::function<void(Look&)> apply;
    } changes[] = {
        {"colour", [](Look& l) { l.color = Theme::danger(); }},
        {"scheme", [](Look& l) { l.scheme = ColorScheme::light; }},
        {"zoom", [](Look& l) { l.zoom = 1.5; }},
    };
    // Each change is applied to the same look, so they add up: the last round compares danger
    // colour, light scheme and zoom 1.5 together.
    for (const auto& c : changes) {
        c.apply(look);
        show(pulse, look);
        ListeningPulse fresh(true, look.color, 10);
        show(fresh, look);
        EXPECT_EQ(renderWidget(pulse), renderWidget(fresh)) << c.change;
    }
    // Later in the cycle the ring has moved on.
    const QImage now = renderWidget(pulse);
    // 1680 is 80 into the next cycle of 1600, so the phase goes from 0.8 to 0.05.
    useClock(1280 + 400);
    EXPECT_NE(renderWidget(pulse), now);
}

// One history of a dot: whether it pulses when first shown, what it is set to afterwards, and the
// opacity it must then have.
struct DotCase {
    const char* name;
    bool pulsingWhenShown;
    bool pulsingAfter;
    double opacity;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const DotCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusDotTest : public testing::TestWithParam<DotCase> {};

TEST_P(StatusDotTest, DimsOnlyWhenPulsingFromItsFirstShowing) {
    const DotCase& c = GetParam();
    StatusDot dot(Theme::warning(), c.pulsingWhenShown);
    dot.setAttribute(Qt::WA_TranslucentBackground);
    dot.resize(dot.sizeHint());
    dot.show();
    // Pulsing is set after show() on purpose: a dot that was steady when shown stays at 1.0 even
    // if pulsing is turned on now.
    dot.setPulsing(c.pulsingAfter);
    EXPECT_DOUBLE_EQ(dot.currentOpacity(), c.opacity);
    const QImage image = renderWidget(dot);
    EXPECT_EQ(image.size(), QSize(7, 7));
    EXPECT_NEAR(image.pixelColor(3, 3).alpha(), c.opacity * 255, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusDotTest,
                         testing::Values(DotCase{"pulsing", true, true, StatusDot::dimOpacity},
                                         DotCase{"pulsingOnlyLater", false, true, 1.0},
                                         DotCase{"stoppedPulsing", true, false, 1.0},
                                         DotCase{"steady", false, false, 1.0}),
                         [](const testing::TestParamInfo<DotCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(StatusDotBreathTest, BreathesDownAndBackUp) {
    AnimationTiming timing = AnimationTiming::standard();
    // A short breath lets both halves of the movement happen well within the waits. The timing is
    // set before the dot exists, so the dot starts under it.
    timing.statusDotBreathMs = 150;
    AnimationTiming::setCurrent(timing);
    StatusDot dot(Theme::live(), true);
    dot.show();
    EXPECT_TRUE(velmo::test::waitUntil([&] { return dot.currentOpacity() < 0.5; }, 3000));
    // The tiny allowance absorbs floating-point rounding at the lowest point of the breath.
    EXPECT_GE(dot.currentOpacity(), StatusDot::dimOpacity - 1e-9);
    EXPECT_TRUE(velmo::test::waitUntil([&] { return dot.currentOpacity() > 0.9; }, 3000));
    // This test has no fixture to restore the timing, so it does so itself. Otherwise later tests
    // would run with real animations.
    AnimationTiming::setCurrent(AnimationTiming::instant());
}

} // namespace
