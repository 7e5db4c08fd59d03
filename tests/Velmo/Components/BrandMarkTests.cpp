/*
 * Renders the brand mark, the tray icons and the wordmark to images and checks single pixels or
 * counts of matching ones against expected colours. Points on the mark are given on a 480-unit
 * grid and scaled to the image, and the tile's gradient is worked out again per pixel row, so the
 * same checks serve several sizes. The widgets get a translucent background, without which pixels
 * outside the drawing would not read as clear.
 */
#include "Components/BrandImages.h"
#include "Components/BrandMark.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Components/Wordmark.h"
#include "Support/WidgetImage.h"

#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::test::colorsNear;

namespace {

// Written out here instead of being taken from the drawing code, so a colour changed there makes
// these tests fail.
const QColor tileTop(0x3F, 0xD8, 0xB0);
const QColor tileBottom(0x1F, 0xB5, 0x8F);
const QColor face(0x0F, 0x2A, 0x24);
const QColor coral(0xFF, 0x7A, 0x59);
const QColor white(255, 255, 255);

// The pixel under a point of the mark's 480-unit grid.
QColor at(const QImage& image, qreal x, qreal y) {
    // The number of pixels to one grid unit; the image is square, so the width serves both axes.
    // At 96 pixels a unit is 0.2, and the point (174, 212) falls on pixel (34, 42), as fractions
    // are cut off.
    const qreal unit = image.width() / 480.0;
    return image.pixelColor(int(x * unit), int(y * unit));
}

// Half a pixel is added because a row shows the gradient's colour at its middle. For row 1 of 20,
// t is 0.075 and red goes from 63 towards 31: 63 - 2.4 = 60.6, rounded to 61.
QColor tileAt(qreal pixelRow, int size) {
    const qreal t = (pixelRow + 0.5) / size;
    const auto lerp = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(lerp(tileTop.red(), tileBottom.red()), lerp(tileTop.green(), tileBottom.green()),
                  lerp(tileTop.blue(), tileBottom.blue()));
}

class BrandMarkTest : public testing::TestWithParam<int> {};

TEST_P(BrandMarkTest, DrawsItsLayersAndItsDetailsFromTwentyPoints) {
    const int size = GetParam();
    BrandMark mark(size);
    mark.setAttribute(Qt::WA_TranslucentBackground);
    mark.resize(mark.sizeHint());
    const QImage image = velmo::test::renderWidget(mark);
    ASSERT_EQ(image.size(), QSize(size, size));
    // The details start at exactly 20; the sizes 19 and 20 in the list below sit on either side of
    // this limit.
    const bool detailed = size >= 20;

    // The tile, with its gradient from top to bottom and its corners cut away.
    EXPECT_TRUE(colorsNear(image.pixelColor(size / 2, 1), tileAt(1, size), 3));
    EXPECT_TRUE(colorsNear(image.pixelColor(size / 2, size - 2), tileAt(size - 2, size), 3));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(size - 1, size - 1).alpha(), 0);
    // The white bubble and the coral one over its corner.
    EXPECT_TRUE(colorsNear(at(image, 100, 250), white, 3));
    EXPECT_TRUE(colorsNear(at(image, 350, 171), coral, 12));
    // The face and the typing dots only where there is room for them. Only the face, even where it
    // blends into the white bubble, is grey rather than teal or coral.
    const int dark = velmo::test::countOf(image, [](const QColor& c) {
        // The gap between green and blue tells the face from the tile: it is 6 in the face colour
        // but 40 and 38 at the two ends of the tile's gradient. Coral is kept out by its red of
        // 255, and white by the upper limits.
        return c.alpha() > 0 && c.red() < 200 && c.green() < 200 && std::abs(c.green() - c.blue()) < 20;
    });
    if (detailed) {
        EXPECT_GT(dark, 0);
    } else {
        EXPECT_EQ(dark, 0);
        // Without the typing dots, their row in the coral bubble is plain coral.
        EXPECT_TRUE(colorsNear(at(image, 315, 136), coral, 12));
    }
    // Single details are sampled only at larger sizes. At 20 pixels one pixel spans 24 units, so
    // the colour of a small detail mixes with what surrounds it.
    if (size >= 96) {
        EXPECT_TRUE(colorsNear(at(image, 174, 212), face, 12));
        EXPECT_TRUE(colorsNear(at(image, 349, 136), white, 12));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BrandMarkTest, testing::Values(16, 19, 20, 34, 96, 480));

TEST(BrandMarkGeometryTest, AtFourHundredEightyPointsOneUnitIsOnePoint) {
    BrandMark mark(480);
    mark.setAttribute(Qt::WA_TranslucentBackground);
    mark.resize(480, 480);
    const QImage image = velmo::test::renderWidget(mark);
    // The smile is 18 points thick around its lowest point (210, 278).
    EXPECT_TRUE(colorsNear(image.pixelColor(210, 278), face, 2));
    // Nine points either way from 278 give 269 to 287, so 272 and 284 lie in the stroke, while 265
    // and 291 are four points outside it on the white bubble.
    EXPECT_TRUE(colorsNear(image.pixelColor(210, 272), face, 2));
    EXPECT_TRUE(colorsNear(image.pixelColor(210, 284), face, 2));
    EXPECT_TRUE(colorsNear(image.pixelColor(210, 265), white, 2));
    EXPECT_TRUE(colorsNear(image.pixelColor(210, 291), white, 2));
    // The tile's corner radius is 108 points: well inside that corner it is clear, beyond it tile.
    EXPECT_EQ(image.pixelColor(15, 15).alpha(), 0);
    // The corner's circle is centred on (108, 108). The point (15, 15) is about 132 away, outside
    // the radius, and (60, 60) about 68, inside it.
    EXPECT_EQ(image.pixelColor(60, 60).alpha(), 255);
    EXPECT_EQ(image.pixelColor(0, 240).alpha(), 255);
}

TEST(BrandImagesTest, TheTrayIconIsTheColouredMarkAtTheSizesTraysAskFor) {
    const QIcon icon = BrandImages::menuBarIcon();
    for (const int pixels : {16, 22, 24, 32, 48}) {
        SCOPED_TRACE(pixels);
        // An icon can scale a larger image down for pixmap(), so getting the right size from it
        // would not show that the icon lists this size itself.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(pixels, pixels)));
        const QImage image =
            icon.pixmap(QSize(pixels, pixels)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(pixels, pixels));
        EXPECT_TRUE(colorsNear(image.pixelColor(pixels / 2, 1), tileAt(1, pixels), 4));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

TEST(BrandImagesTest, TheSymbolicIconIsTheWhiteGlyphOnTransparent) {
    const QIcon icon = BrandImages::symbolicMenuBarIcon();
    const QImage image = icon.pixmap(QSize(18, 18)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(18, 18));
    int painted = 0;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 0) {
                ++painted;
                // The alpha is left out of the comparison: softened edges may be see-through, but
                // their colour must still be pure white.
                EXPECT_EQ(QColor(pixel.red(), pixel.green(), pixel.blue()), white);
            }
        }
    }
    // Keeps an empty image from passing, since the loop above would then have compared nothing.
    EXPECT_GT(painted, 30);
    EXPECT_GT(image.pixelColor(2, 8).alpha(), 120); // the bubble's left side
    EXPECT_EQ(image.pixelColor(9, 5).alpha(), 0);   // inside the bubble, above the smile
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_GT(image.pixelColor(9, 9).alpha(), 100); // the smile
}

TEST(WordmarkTest, IsOneWordInTwoColours) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Wordmark mark(24);
        mark.setAttribute(Qt::WA_TranslucentBackground);
        SchemePalette::apply(&mark, scheme);
        mark.resize(mark.sizeHint());
        EXPECT_EQ(mark.accessibleName(), QStringLiteral("TalkZaffo"));
        const QImage image = velmo::test::renderWidget(mark);
        const QFontMetricsF metrics(Metrics().font(24, QFont::Bold));
        // The x position where the second colour begins. It is measured with the font the wordmark
        // is expected to use, so a change of font or size there has to be made here too.
        const int split = int(metrics.horizontalAdvance(QStringLiteral("Talk")));
        const QColor accent = Theme::accent().resolved(scheme);
        const QColor text = mark.palette().color(QPalette::WindowText);
        // Counts only nearly opaque pixels close to the colour, which leaves out the softened
        // edges of the letters.
        const auto solid = [](const QColor& wanted) {
            return [wanted](const QColor& c) { return c.alpha() > 230 && colorsNear(c, wanted, 10); };
        };
        // The two columns around the split, split - 1 and split, are in neither half, because
        // letter edges of both colours may touch there.
        const QImage left = image.copy(0, 0, split - 1, image.height());
        const QImage right = image.copy(split + 1, 0, image.width() - split - 1, image.height());
        EXPECT_GT(velmo::test::countOf(left, solid(text)), 20);
        EXPECT_EQ(velmo::test::countOf(left, solid(accent)), 0);
        EXPECT_GT(velmo::test::countOf(right, solid(accent)), 20);
        EXPECT_EQ(velmo::test::countOf(right, solid(text)), 0);
    }
}

} // namespace
