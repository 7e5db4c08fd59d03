#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "Support/WidgetImage.h"

#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::test::colorsNear;
using velmo::test::renderWidget;

namespace {

TEST(ToggleSwitchTest, AClickTurnsItOverAndItsKnobMovesToTheStatesEnd) {
    ToggleSwitch toggle(QStringLiteral("Use microphone"));
    EXPECT_EQ(toggle.accessibleName(), "Use microphone");
    EXPECT_EQ(toggle.sizeHint(), QSize(32, 18));
    std::vector<bool> toggled;
    QObject::connect(&toggle, &ToggleSwitch::toggled, [&](bool on) { toggled.push_back(on); });
    toggle.resize(toggle.sizeHint());
    toggle.show();

    const auto whiteAt = [](const QImage& image, int x) {
        return colorsNear(image.pixelColor(x, image.height() / 2), Qt::white, 8);
    };
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SchemePalette::apply(&toggle, scheme);
        const QImage off = renderWidget(toggle);
        EXPECT_TRUE(whiteAt(off, 8));
        EXPECT_FALSE(whiteAt(off, 24));

        toggle.click();
        const QImage on = renderWidget(toggle);
        EXPECT_TRUE(whiteAt(on, 24));
        EXPECT_TRUE(colorsNear(on.pixelColor(6, 9), Theme::accent().resolved(scheme), 8));
        toggle.click();
    }
    EXPECT_EQ(toggled, (std::vector<bool>{true, false, true, false}));
}

} // namespace
