/*
 * These tests compare rendered pixels of a GlassBackground with colours computed from Theme, and
 * check the outlines that ContinuousRoundedRect builds. Panels are drawn on a translucent window,
 * so the alpha read from the image is the panel's own. The parameterized test covers fill,
 * hairline and corners by scheme and opacity. The repaint test instead uses a new panel as the
 * reference for one that has been changed step by step. The path tests need no widget and query
 * the geometry directly.
 */
#include "Components/ContinuousRoundedRect.h"
#include "Components/GlassBackground.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Support/WidgetImage.h"

#include <QWidget>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::test::colorsNear;
using velmo::test::composed;
using velmo::test::renderWidget;

namespace {

// The opacity is in percent, while QColor alpha runs from 0 to 255.
struct GlassCase {
    ColorScheme scheme;
    int opacity;
};

// GoogleTest finds this by overload and uses it to print the parameter in failure messages.
void PrintTo(const GlassCase& c, std::ostream* os) {
    *os << (c.scheme == ColorScheme::dark ? "dark " : "light ") << c.opacity << "%";
}

class GlassBackgroundTest : public testing::TestWithParam<GlassCase> {};

// The panel on a transparent window, so the pixels carry the panel's own opacity.
QImage renderGlass(ColorScheme scheme, int opacity, QSize size = {120, 60}) {
    GlassBackground glass(opacity, 18);
    // Without this attribute the window would paint an opaque backing, and the alpha checks would
    // measure that instead of the panel.
    glass.setAttribute(Qt::WA_TranslucentBackground);
    SchemePalette::apply(&glass, scheme);
    glass.resize(size);
    return renderWidget(glass);
}

TEST_P(GlassBackgroundTest, FillsAtItsOpacityWithAHairlineOfItsOwn) {
    const auto [scheme, opacity] = GetParam();
    const QImage image = renderGlass(scheme, opacity);
    QColor fill = Theme::glass(scheme);
    // Turns percent into alpha: 20 gives 51, 60 gives 153 and 100 gives 255. Rounding matters
    // because 2.55 has no exact binary form, so truncating could turn 255 into 254.
    fill.setAlpha(int(std::lround(opacity * 2.55)));

    EXPECT_TRUE(colorsNear(image.pixelColor(60, 30), fill, 1))
        << testing::PrintToString(image.pixelColor(60, 30));
    // The hairline lies inside the border, covering three quarters of the outermost pixels at its own
    // opacity, whatever the panel's.
    QColor hairline = Theme::hairline(scheme);
    // A line that covers part of a pixel blends like a fainter line covering all of it, so the
    // width is multiplied into the alpha before composing over the fill.
    hairline.setAlphaF(hairline.alphaF() * GlassBackground::hairlineWidth);
    const QColor edge = composed(hairline, fill);
    // The middle of each side of the 120 by 60 image, far from the rounded corners; the last
    // column is 119 and the last row 59.
    for (const QPoint point : {QPoint(0, 30), QPoint(119, 30), QPoint(60, 0), QPoint(60, 59)}) {
        EXPECT_TRUE(colorsNear(image.pixelColor(point), edge, 4))
            << point.x() << "," << point.y() << ": " << testing::PrintToString(image.pixelColor(point))
            << " expected " << testing::PrintToString(edge);
    }
    // Rounded corners leave the window's corners clear.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(119, 59).alpha(), 0);
}

INSTANTIATE_TEST_SUITE_P(SchemesAndOpacities, GlassBackgroundTest,
                         testing::Values(GlassCase{ColorScheme::dark, 100}, GlassCase{ColorScheme::dark, 20},
                                         GlassCase{ColorScheme::light, 80},
                                         GlassCase{ColorScheme::light, 60}),
                         [](const testing::TestParamInfo<GlassCase>& info) {
                             // Test names may hold only letters, digits and underscores, so this
                             // yields names such as "dark100" instead of reusing the text from
                             // PrintTo.
                             return std::string(info.param.scheme == ColorScheme::dark ? "dark" : "light") +
                                    std::to_string(info.param.opacity);
                         });

// Out-of-range values are clamped in the constructor: 140 becomes 100 and -5 becomes 0. The render
// at 0 is sampled only in the centre, because the hairline keeps its own opacity.
TEST(GlassBackgroundOpacityTest, IsHeldToZeroToOneHundredPercent) {
    EXPECT_EQ(GlassBackground(140, 18).opacity(), 100);
    EXPECT_EQ(GlassBackground(-5, 18).opacity(), 0);
    const QImage clear = renderGlass(ColorScheme::dark, 0);
    EXPECT_EQ(clear.pixelColor(60, 30).alpha(), 0);
}

TEST(GlassBackgroundRepaintTest, APartRepaintedOrAChangedPanelLooksAsAFreshPanelDoes) {
    // Everything that decides how the panel is drawn in this test; two panels given the same Look
    // must produce identical images.
    struct Look {
        int opacity = 80;
        qreal radius = 18;
        ColorScheme scheme = ColorScheme::dark;
        QSize size{120, 60};
        double zoom = 1;
    };
    // Sets every property each time, including those that did not change. Both the reused and the
    // new panel go through it, so a difference in their images can only come from what the reused
    // one went through before.
    const auto show = [](GlassBackground& glass, const Look& look) {
        glass.setAttribute(Qt::WA_TranslucentBackground);
        glass.setOpacity(look.opacity);
        glass.setRadius(look.radius);
        SchemePalette::apply(&glass, look.scheme);
        glass.resize(look.size);
        glass.setMetrics(Metrics(look.zoom));
    };
    Look look;
    GlassBackground glass(look.opacity, look.radius);
    show(glass, look);
    const QImage whole = renderWidget(glass);
    // A corner and a stretch of the edge, painted alone.
    for (const QRect part : {QRect(0, 0, 30, 20), QRect(50, 40, 40, 20)}) {
        // QImage equality also compares the pixel format, so the grab is converted before it is
        // held against the copied part.
        EXPECT_EQ(glass.grab(part).toImage().convertToFormat(QImage::Format_ARGB32), whole.copy(part))
            << part.x() << "," << part.y();
    }

    const struct {
        const char* change;
        std::function<void(Look&)> apply;
    } changes[] = {
        {"opacity", [](Look& l) { l.opacity = 30; }},
        {"scheme", [](Look& l) { l.scheme = ColorScheme::light; }},
        {"size", [](Look& l) { l.size = {90, 70}; }},
        {"radius", [](Look& l) { l.radius = 6; }},
        {"zoom", [](Look& l) { l.zoom = 1.5; }},
    };
    // The changes add up, because look is never reset: by the "radius" step the panel is also at
    // 30 percent, light and 90 by 70. The order of the table therefore decides which combinations
    // are drawn.
    for (const auto& c : changes) {
        c.apply(look);
        show(glass, look);
        // The first paint after a change, then one from the picture.
        renderWidget(glass);
        GlassBackground fresh(look.opacity, look.radius);
        show(fresh, look);
        EXPECT_EQ(renderWidget(glass), renderWidget(fresh)) << c.change;
    }
}

TEST(ContinuousRoundedRectTest, StaysInsideItsRectangleAndRoundsOnlyTheCorners) {
    // The third case has a radius of exactly half its height, 2.5 of 5, so its corners meet along
    // the short sides.
    const struct {
        QRectF rect;
        qreal radius;
    } cases[] = {
        {{0, 0, 120, 60}, 18}, {{10, 5, 26, 26}, 10}, {{0, 0, 200, 5}, 2.5}, {{0, 0, 480, 480}, 108}};
    for (const auto& c : cases) {
        const QPainterPath path = ContinuousRoundedRect::path(c.rect, c.radius);
        const QRectF bounds = path.boundingRect();
        // The path must touch all four sides as well as stay within them; the tolerance only
        // absorbs floating-point error.
        EXPECT_NEAR(bounds.left(), c.rect.left(), 1e-6);
        EXPECT_NEAR(bounds.top(), c.rect.top(), 1e-6);
        EXPECT_NEAR(bounds.right(), c.rect.right(), 1e-6);
        EXPECT_NEAR(bounds.bottom(), c.rect.bottom(), 1e-6);
        // Small enough to fall in the cut-off corner even at the smallest radius. For a circular
        // corner of 2.5 the point lies about 3.25 from the centre of the arc, hence outside.
        const QPointF inset(0.2, 0.2);
        EXPECT_FALSE(path.contains(c.rect.topLeft() + inset));
        EXPECT_FALSE(path.contains(c.rect.bottomRight() - inset));
        EXPECT_TRUE(path.contains(c.rect.center()));
        // The middle of each edge is straight and filled.
        EXPECT_TRUE(path.contains(QPointF(c.rect.center().x(), c.rect.top() + 0.05)));
        EXPECT_TRUE(path.contains(QPointF(c.rect.left() + 0.05, c.rect.center().y())));
    }
    // The limits: a radius of 0 still gives the full rectangle, and a rectangle without width
    // gives an empty path.
    EXPECT_EQ(ContinuousRoundedRect::path(QRectF(0, 0, 40, 20), 0).boundingRect(), QRectF(0, 0, 40, 20));
    EXPECT_TRUE(ContinuousRoundedRect::path(QRectF(0, 0, 0, 20), 5).isEmpty());
}

} // namespace
