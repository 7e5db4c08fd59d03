/*
 * Runs desktopSession over a table of platform plugin names and session variables and compares the
 * kind of session it returns. An xcb plugin gives x11 unless either variable points to Wayland,
 * since an X11 client can also run inside a Wayland session.
 */
#include "Services/DesktopSession.h"

#include <QString>
#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

TEST(DesktopSession, FromThePlatformPluginAndTheSessionsVariables) {
    struct Case {
        const char16_t* platform;
        QByteArray sessionType;
        QByteArray waylandDisplay;
        DesktopSession expected;
    };
    // A session type of x11 is not enough by itself: offscreen with that value still gives none.
    const std::vector<Case> cases{
        {u"xcb", "x11", "", DesktopSession::x11},
        {u"xcb", "", "", DesktopSession::x11},
        {u"xcb", "wayland", "", DesktopSession::wayland},
        {u"xcb", "", "wayland-0", DesktopSession::wayland},
        {u"wayland", "wayland", "wayland-0", DesktopSession::wayland},
        {u"wayland-egl", "", "wayland-0", DesktopSession::wayland},
        {u"offscreen", "x11", "", DesktopSession::none},
        {u"minimal", "", "", DesktopSession::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktopSession(QStringView(c.platform), c.sessionType, c.waylandDisplay), c.expected)
            << QString::fromUtf16(c.platform).toStdString() << " " << c.sessionType.toStdString() << " "
            << c.waylandDisplay.toStdString();
    }
}

} // namespace
