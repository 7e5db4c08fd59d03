/*
 * These tests check the colours, sizes, painting and mouse handling of GlassButton and IconButton.
 * Colours are first checked on GlassButtonStyle alone, then in the pixels of rendered buttons.
 * RenderedButton prepares a button for that by making its window translucent, applying a scheme
 * and fixing its size, and it can be rendered again after the button's state changes. Size tests
 * compare size hints with font metrics and padding scaled by the zoom.
 */
#include "Components/GlassButton.h"
#include "Components/GlassButtonStyle.h"
#include "Components/IconButton.h"
#include "Components/ListeningPulse.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Support/WidgetImage.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::test::colorsNear;
using velmo::test::countOf;
using velmo::test::renderWidget;
using Kind = GlassButtonStyle::Kind;

namespace {

// The loops over kinds run through this array, so a new kind is tested there only once it is added
// here.
constexpr Kind allKinds[] = {Kind::filled, Kind::quiet, Kind::accent, Kind::danger, Kind::dashed};

// Gives failure traces a readable kind. The switch has no default, which lets compilers warn when
// an enumerator is left out.
std::string kindName(Kind kind) {
    switch (kind) {
    case Kind::filled:
        return "filled";
    case Kind::quiet:
        return "quiet";
    case Kind::accent:
        return "accent";
    case Kind::danger:
        return "danger";
    case Kind::dashed:
        return "dashed";
    }
    return {};
}

QColor rgba(int r, int g, int b, int a = 255) {
    return QColor(r, g, b, a);
}

TEST(GlassButtonStyleTest, PlateAndLabelColoursByKindSchemeAndPress) {
    // The alpha carries most of the meaning here. A pressed quiet plate in dark has alpha 23, the
    // same as a released filled one, and a pressed dashed plate in light matches released filled
    // at 15. Accent drops to 204 when pressed, which is 80 percent of 255, while danger rises from
    // 179 to 242.
    const struct {
        Kind kind;
        ColorScheme scheme;
        QColor released;
        QColor pressed;
        QColor label;
    } cases[] = {
        {Kind::filled, ColorScheme::dark, rgba(0xBF, 0xF5, 0xE4, 23), rgba(0xBF, 0xF5, 0xE4, 41),
         Theme::primary().resolved(ColorScheme::dark)},
        {Kind::filled, ColorScheme::light, rgba(0x0F, 0x2A, 0x24, 15), rgba(0x0F, 0x2A, 0x24, 28),
         Theme::primary().resolved(ColorScheme::light)},
        {Kind::quiet, ColorScheme::dark, rgba(0xBF, 0xF5, 0xE4, 0), rgba(0xBF, 0xF5, 0xE4, 23),
         Theme::primary().resolved(ColorScheme::dark)},
        {Kind::dashed, ColorScheme::light, rgba(0x0F, 0x2A, 0x24, 0), rgba(0x0F, 0x2A, 0x24, 15),
         Theme::primary().resolved(ColorScheme::light)},
        {Kind::accent, ColorScheme::dark, rgba(0x2B, 0xC9, 0xA0), rgba(0x2B, 0xC9, 0xA0, 204),
         rgba(6, 38, 31)},
        {Kind::accent, ColorScheme::light, rgba(0x0B, 0x7F, 0x66), rgba(0x0B, 0x7F, 0x66, 204),
         rgba(255, 255, 255)},
        {Kind::danger, ColorScheme::dark, rgba(237, 77, 79, 179), rgba(237, 77, 79, 242),
         rgba(255, 255, 255)},
        {Kind::danger, ColorScheme::light, rgba(237, 77, 79, 179), rgba(237, 77, 79, 242),
         rgba(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kindName(c.kind) + (c.scheme == ColorScheme::dark ? " dark" : " light"));
        const GlassButtonStyle style(c.kind, 30);
        const QColor released = style.background(c.scheme, false);
        const QColor pressed = style.background(c.scheme, true);
        EXPECT_TRUE(colorsNear(released, c.released, 1)) << testing::PrintToString(released);
        EXPECT_TRUE(colorsNear(pressed, c.pressed, 1)) << testing::PrintToString(pressed);
        EXPECT_TRUE(colorsNear(style.foreground(c.scheme), c.label, 1));
        // Half-way through the press the plate lies between the two.
        const QColor halfway = style.background(c.scheme, 0.5);
        // For the filled kind in dark the middle of 23 and 41 is 32; the tolerance leaves room for
        // rounding in each of the colours.
        EXPECT_NEAR(halfway.alpha(), (released.alpha() + pressed.alpha()) / 2.0, 1.5);
    }
}

// A button on a transparent window, so its pixels carry its own opacity.
class RenderedButton {
public:
    // Only the pointer is kept, so the button must outlive this object. The size is taken from the
    // size hint once, replacing any size set earlier, and later changes to the hint do not resize
    // the button.
    explicit RenderedButton(QAbstractButton* button, ColorScheme scheme = ColorScheme::dark)
        : button_(button) {
        button_->setAttribute(Qt::WA_TranslucentBackground);
        SchemePalette::apply(button_, scheme);
        button_->resize(button_->sizeHint());
    }
    // Paints again on each call, so a button disabled or pressed between two calls shows its new
    // state in the second image.
    QImage image() { return renderWidget(*button_); }

private:
    QAbstractButton* button_;
};

TEST(GlassButtonTest, EveryKindIsExactlyItsHeightAndItsLabelPlusPadding) {
    for (const double zoom : {1.0, 1.6}) {
        for (const Kind kind : allKinds) {
            SCOPED_TRACE(kindName(kind) + " at zoom " + std::to_string(zoom));
            const Metrics metrics(zoom);
            GlassButton button(QStringLiteral("Chat"), kind, 30);
            button.setMetrics(metrics);
            // Measured with the zoomed font, so the text width already includes the zoom and only
            // the padding has to be multiplied by it below.
            const qreal text = QFontMetricsF(metrics.font(GlassButtonStyle::fontPoints, QFont::Medium))
                                   .horizontalAdvance(QStringLiteral("Chat"));
            // 30 points give 30 pixels at zoom 1 and 48 at zoom 1.6.
            EXPECT_EQ(button.sizeHint().height(), std::lround(30 * zoom));
            // The padding is 10 points on each side, so it adds 20 pixels at zoom 1 and 32 at zoom
            // 1.6.
            EXPECT_NEAR(button.sizeHint().width(), std::ceil(text) + 2 * 10 * zoom, 1.0);
        }
    }
    // Symbol, text and chip sit 6 points apart.
    GlassButton plain(QStringLiteral("Answer"), Kind::accent, 30);
    GlassButton full(QStringLiteral("Answer"), Kind::accent, 30);
    full.setSymbol(QStringLiteral("sparkles"));
    // Subtracting the plain button's width cancels the text and the padding, leaving the symbol's
    // width and a single gap.
    const int withSymbol = full.sizeHint().width();
    EXPECT_NEAR(withSymbol - plain.sizeHint().width(), GlassButtonStyle::fontPoints * 1.2 + 6, 1.0);
}

TEST(GlassButtonTest, IconButtonIsASquareOfItsSize) {
    // Sides are rounded to whole pixels: 26 at zoom 1.6 is 41.6 and becomes 42. Naming std::tuple
    // in the first entry fixes the type that the other braces convert to.
    for (const auto& [size, zoom, side] : {std::tuple{26.0, 1.0, 26}, {30.0, 1.0, 30}, {26.0, 1.6, 42}}) {
        IconButton button(QStringLiteral("xmark"), QStringLiteral("Close"), Kind::quiet, size);
        button.setMetrics(Metrics(zoom));
        EXPECT_EQ(button.sizeHint(), QSize(side, side));
    }
    // The symbol is drawn, and wider than the 6-point label frame of a 26-point button.
    IconButton button(QStringLiteral("xmark"), QStringLiteral("Close"), Kind::quiet, 26);
    const QImage image = RenderedButton(&button).image();
    // A released quiet plate has alpha 0, so pixels above this threshold belong to the symbol and
    // their bounds are its bounds.
    const QRect symbol = velmo::test::boundsOf(image, [](const QColor& c) { return c.alpha() > 60; });
    EXPECT_GE(symbol.width(), 9);
    // Half of the 26-pixel side, within a pixel, since a symbol of even or odd width cannot always
    // sit exactly in the middle.
    EXPECT_NEAR(symbol.center().x(), 13, 1);
}

TEST(GlassButtonTest, DisabledButtonsOfEveryKindDrawAtFortyFivePercent) {
    for (const Kind kind : allKinds) {
        SCOPED_TRACE(kindName(kind));
        GlassButton button(QStringLiteral("End"), kind, 30);
        RenderedButton rendered(&button);
        // Taken before disabling, as the baseline that the faded image is measured against.
        const QImage enabled = rendered.image();
        button.setEnabled(false);
        const QImage disabled = rendered.image();
        // Compare the most opaque pixel: the plate for filled kinds, the label for clear ones.
        const auto maxAlpha = [](const QImage& image) {
            // Stays 0 for a fully clear image, so the maximum needs no special case.
            int alpha = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    alpha = std::max(alpha, image.pixelColor(x, y).alpha());
                }
            }
            return alpha;
        };
        EXPECT_NEAR(maxAlpha(disabled), maxAlpha(enabled) * GlassButtonStyle::disabledOpacity, 2.0);
    }
}

TEST(GlassButtonTest, QuietAndDashedPlatesAreClearUntilPressed) {
    for (const Kind kind : {Kind::quiet, Kind::dashed}) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(kindName(kind));
            GlassButton button(kind, 30);
            button.resize(60, 30);
            RenderedButton rendered(&button, scheme);
            // Halfway down the 30-pixel height and inside the 10-point side padding, so only the
            // plate can colour this pixel.
            const QPoint inside(8, 15);
            EXPECT_EQ(rendered.image().pixelColor(inside).alpha(), 0);
            // Puts the button into its pressed look without mouse events, and without emitting
            // pressed or clicked.
            button.setDown(true);
            EXPECT_TRUE(colorsNear(rendered.image().pixelColor(inside), Theme::raised(scheme), 1));
        }
    }
}

TEST(GlassButtonTest, AccentPlateAndLabelColoursFollowTheScheme) {
    const struct {
        ColorScheme scheme;
        QColor plate;
        QColor label;
    } cases[] = {{ColorScheme::dark, rgba(0x2B, 0xC9, 0xA0), rgba(0x06, 0x26, 0x1F)},
                 {ColorScheme::light, rgba(0x0B, 0x7F, 0x66), rgba(255, 255, 255)}};
    for (const auto& c : cases) {
        GlassButton button(QStringLiteral("Answer"), Kind::accent, 30);
        // Heavier strokes leave more pixels fully covered by the label colour, which the count
        // below relies on.
        button.setTextWeight(QFont::DemiBold);
        const QImage image = RenderedButton(&button, c.scheme).image();
        // Four pixels from the left is still within the padding, so the plate is sampled without
        // any glyph over it.
        EXPECT_TRUE(colorsNear(image.pixelColor(4, 15), c.plate, 1));
        // The glyphs' solid cores are drawn in the label colour.
        EXPECT_GT(countOf(image, [&](const QColor& p) { return colorsNear(p, c.label, 12); }), 10);
    }
}

TEST(GlassButtonTest, TheWholePlateTakesClicksEvenOverItsContent) {
    GlassButton button(Kind::quiet, 30);
    button.setContent(new ListeningPulse(false, Theme::live(), 8));
    button.resize(button.sizeHint());
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    const QPoint centre = button.rect().center();
    // The events below are sent straight to the button and skip Qt's search for the widget under
    // the pointer. This check covers that search: no child claims the centre, so a real click
    // there would reach the button.
    EXPECT_EQ(button.childAt(centre), nullptr);
    // Besides the centre, points near two opposite corners are tried, so the rounding of the plate
    // must not shrink the clickable area.
    for (const QPoint point : {centre, QPoint(1, 1), QPoint(button.width() - 2, button.height() - 2)}) {
        QMouseEvent press(QEvent::MouseButtonPress, point, button.mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // A click needs a press followed by a release inside the button. The release lists no held
        // buttons, because that argument describes the state after the event.
        QMouseEvent release(QEvent::MouseButtonRelease, point, button.mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &press);
        QCoreApplication::sendEvent(&button, &release);
    }
    EXPECT_EQ(clicks, 3);
    // A content label keeps the button's size: its own size plus the padding.
    EXPECT_EQ(button.sizeHint().width(), button.content()->sizeHint().width() + 20);
}

TEST(GlassButtonTest, HelpIsShownAsWrittenAndNamesTheButton) {
    // Contains a tag and an ampersand, which would vanish or change if the help were read as rich
    // text without escaping.
    const QString help = QStringLiteral("Failed: <b>device</b> & co");
    IconButton button(QStringLiteral("mic.slash"), help, Kind::danger, 30);
    EXPECT_EQ(button.accessibleName(), help);
    // Reads the tooltip as HTML, as Qt does with rich text, and must get back the original
    // characters. The accessible name is plain text and is compared unescaped.
    QTextDocument shown;
    shown.setHtml(button.toolTip());
    EXPECT_EQ(shown.toPlainText(), help);
}

} // namespace
