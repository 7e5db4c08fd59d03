#include "Components/Color.h"
#include "Components/ColorScheme.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Support/WidgetImage.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::test::colorsNear;

namespace {

struct PaletteEntry {
    const char* name;
    Color color;
    QColor light;
    QColor dark;
};

TEST(ThemeTest, PaletteColoursInBothSchemes) {
    const PaletteEntry entries[] = {
        {"brand", Theme::brand(), QColor(43, 201, 160), QColor(43, 201, 160)},
        {"accent", Theme::accent(), QColor(0x0B, 0x7F, 0x66), QColor(0x14, 0x9A, 0x7C)},
        {"coral", Theme::coral(), QColor(0xB4, 0x43, 0x2A), QColor(0xFF, 0x9A, 0x80)},
        {"live", Theme::live(), QColor(43, 201, 160), QColor(43, 201, 160)},
        {"danger", Theme::danger(), QColor(237, 77, 79), QColor(237, 77, 79)},
        {"warning", Theme::warning(), QColor(245, 166, 36), QColor(245, 166, 36)},
        {"raised", Color(Theme::raised(ColorScheme::light), Theme::raised(ColorScheme::dark)),
         QColor(0x0F, 0x2A, 0x24, 15), QColor(0xBF, 0xF5, 0xE4, 23)},
        {"hairline", Color(Theme::hairline(ColorScheme::light), Theme::hairline(ColorScheme::dark)),
         QColor(0x0F, 0x2A, 0x24, 31), QColor(0xBF, 0xF5, 0xE4, 36)},
        {"glass", Color(Theme::glass(ColorScheme::light), Theme::glass(ColorScheme::dark)),
         QColor(0xF4, 0xFB, 0xF8), QColor(0x0E, 0x1A, 0x17)},
    };
    for (const PaletteEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(colorsNear(entry.color.resolved(ColorScheme::light), entry.light, 1));
        EXPECT_TRUE(colorsNear(entry.color.resolved(ColorScheme::dark), entry.dark, 1));
    }
}

TEST(ThemeTest, ColorFromRgbTakesTheLow24BitsOfEachValue) {
    const Color color = Color::fromRgb(0xFF0B7F66, 0x149A7C);
    EXPECT_EQ(color.resolved(ColorScheme::light), QColor(0x0B, 0x7F, 0x66));
    EXPECT_EQ(color.resolved(ColorScheme::dark), QColor(0x14, 0x9A, 0x7C));
    const Color faint = color.withOpacity(0.5);
    EXPECT_EQ(faint.resolved(ColorScheme::light).alpha(), 128);
    EXPECT_EQ(faint.resolved(ColorScheme::dark).alpha(), 128);
}

TEST(ThemeTest, ThemeChoiceResolvesAgainstTheDesktopScheme) {
    using velmo::core::ThemeChoice;
    const struct {
        ThemeChoice choice;
        ColorScheme desktop;
        ColorScheme expected;
    } cases[] = {
        {ThemeChoice::system, ColorScheme::light, ColorScheme::light},
        {ThemeChoice::system, ColorScheme::dark, ColorScheme::dark},
        {ThemeChoice::light, ColorScheme::dark, ColorScheme::light},
        {ThemeChoice::dark, ColorScheme::light, ColorScheme::dark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolvedScheme(c.choice, c.desktop), c.expected);
    }
}

TEST(SchemePaletteTest, EachPaletteReadsBackAsItsScheme) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QPalette palette = SchemePalette::palette(scheme);
        EXPECT_EQ(SchemePalette::schemeOf(palette), scheme);
        EXPECT_EQ(palette.color(QPalette::Window), Theme::windowBackground().resolved(scheme));
        EXPECT_EQ(palette.color(QPalette::Base), Theme::textBackground().resolved(scheme));
        EXPECT_EQ(palette.color(QPalette::Link), Theme::accent().resolved(scheme));
        // Text stands out from its background in both schemes.
        EXPECT_GT(
            std::abs(palette.color(QPalette::Text).lightness() - palette.color(QPalette::Base).lightness()),
            150);
    }
}

TEST(SchemePaletteTest, ChildrenFollowTheirWindowsSchemeWhenItChanges) {
    QWidget window;
    SchemePalette::apply(&window, ColorScheme::light);
    auto* inner = new QWidget(&window);
    auto* label = new TextLabel(QStringLiteral("Caption"), 12, QFont::Normal, inner);
    label->setTone(TextLabel::Tone::secondary);
    EXPECT_EQ(SchemePalette::schemeOf(label), ColorScheme::light);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::secondary().resolved(ColorScheme::light));

    SchemePalette::apply(&window, ColorScheme::dark);
    EXPECT_EQ(SchemePalette::schemeOf(inner), ColorScheme::dark);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::secondary().resolved(ColorScheme::dark));
    // The label's own colour does not freeze the rest of its palette.
    EXPECT_EQ(label->palette().color(QPalette::Window),
              Theme::windowBackground().resolved(ColorScheme::dark));

    label->setTone(TextLabel::Tone::primary);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), window.palette().color(QPalette::WindowText));
}

} // namespace
