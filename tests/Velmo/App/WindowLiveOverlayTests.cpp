/*
 * Checks that an overlay set to the system theme takes on the desktop's color scheme and changes
 * with it while open. The test plays the desktop: announce() feeds a portal value into the
 * SystemColorScheme that the overlay was given, and the visible panel is then asked for its
 * scheme.
 */
#include "App/WindowLiveOverlay.h"
#include "Components/SchemePalette.h"
#include "Components/SystemColorScheme.h"
#include "LivePanelFixture.h"
#include "Overlay/InputDeviceList.h"
#include "Overlay/OverlayPanel.h"
#include "support/EventLoopWait.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

class WindowLiveOverlayTest : public velmo::test::LivePanelFixture {
protected:
    // The desktop's scheme as the application reads it; here from no bus at all, so it starts light
    // and changes only when told.
    void announce(uint portalValue) {
        // Calls the slot by name, with the arguments of the portal's signal. The direct connection
        // runs it before announce() returns, so scheme() can be checked right after.
        QMetaObject::invokeMethod(&systemScheme, "onSettingChanged", Qt::DirectConnection,
                                  Q_ARG(QString, QStringLiteral("org.freedesktop.appearance")),
                                  Q_ARG(QString, QStringLiteral("color-scheme")),
                                  Q_ARG(QDBusVariant, QDBusVariant(QVariant::fromValue(portalValue))));
    }

    // Searches the windows of the whole application and gives null while no panel is visible.
    static OverlayPanel* shownPanel() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* panel = qobject_cast<OverlayPanel*>(window); panel && panel->isVisible()) {
                return panel;
            }
        }
        return nullptr;
    }

    SystemColorScheme systemScheme{QDBusConnection(QStringLiteral("no-bus"))};
    InputDeviceList devices{[] { return std::vector<velmo::core::AudioInputDevice>(); }};
};

TEST_F(WindowLiveOverlayTest, TheAutomaticThemeFollowsTheApplicationsDesktopScheme) {
    settings.setOverlayTheme(velmo::core::ThemeChoice::system);
    announce(1);
    ASSERT_EQ(systemScheme.scheme(), ColorScheme::dark);
    WindowLiveOverlay overlay(*live, settings, OverlayHost{}, devices, nullptr, systemScheme);
    overlay.show();
    const auto shownIn = [](ColorScheme scheme) {
        // The panel may appear or change color a little later, so this tries for up to 2000 ms.
        return velmo::test::waitUntil(
            [scheme] { return shownPanel() && SchemePalette::schemeOf(shownPanel()) == scheme; }, 2000);
    };
    EXPECT_TRUE(shownIn(ColorScheme::dark));
    // The portal's 0 means no preference, which counts as light here.
    announce(0);
    EXPECT_TRUE(shownIn(ColorScheme::light));
    overlay.close();
}

} // namespace
