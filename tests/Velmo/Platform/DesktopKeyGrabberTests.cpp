#include "Platform/DesktopKeyGrabber.h"
#include "Services/HotkeyManager.h"
#include "Velmo/HotkeyActionPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

// Wayland has no global grabs; without a display there are none either, and an X11 session
// whose application has no X connection (here: no GUI at all) falls back to the same.
TEST(DesktopKeyGrabber, WithoutX11EveryActionIsReportedUnavailable) {
    const QList<HotkeyAction> every = moveActions() + liveActions();
    for (const DesktopSession session :
         {DesktopSession::wayland, DesktopSession::none, DesktopSession::x11}) {
        HotkeyManager manager(makeDesktopKeyGrabber(session));
        EXPECT_EQ(manager.registerActions(every), every) << static_cast<int>(session);
        EXPECT_FALSE(manager.isRegistered(HotkeyAction::answer));
    }
}

} // namespace
