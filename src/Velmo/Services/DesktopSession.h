#pragma once

#include <QByteArray>
#include <QStringView>

namespace velmo::app {

// The kind of graphical session the application runs in, which decides what the desktop allows:
// global key grabs and screenshots exist only on X11. An X client inside a Wayland session
// (XWayland) sees none of the other applications, so it counts as Wayland.
enum class DesktopSession { x11, wayland, none };

// From Qt's platform plugin name and the session's XDG_SESSION_TYPE and WAYLAND_DISPLAY.
DesktopSession desktopSession(QStringView platformName, const QByteArray& sessionType,
                              const QByteArray& waylandDisplay);
// The session of the running application.
DesktopSession currentDesktopSession();

} // namespace velmo::app
