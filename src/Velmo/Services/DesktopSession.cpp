/*
 * Sorts the session by the platform plugin first and the environment second;
 * `currentDesktopSession` feeds the real values to the function that decides.
 */
#include "Services/DesktopSession.h"

#include <QGuiApplication>

namespace velmo::app {

DesktopSession desktopSession(QStringView platformName, const QByteArray& sessionType,
                              const QByteArray& waylandDisplay) {
    if (platformName.startsWith(u"wayland")) {
        return DesktopSession::wayland;
    }
    if (platformName != u"xcb") {
        return DesktopSession::none;
    }
    // Either sign is enough: "xcb" with a WAYLAND_DISPLAY of "wayland-0" is Wayland, even without
    // a session type.
    if (sessionType == "wayland" || !waylandDisplay.isEmpty()) {
        return DesktopSession::wayland;
    }
    return DesktopSession::x11;
}

DesktopSession currentDesktopSession() {
    return desktopSession(QGuiApplication::platformName(), qgetenv("XDG_SESSION_TYPE"),
                          qgetenv("WAYLAND_DISPLAY"));
}

} // namespace velmo::app
