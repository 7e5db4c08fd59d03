#pragma once

#include <QtGui/qwindowdefs.h>
#include <xcb/xcb.h>

namespace velmo::app {

// What the X server knows of a window of ours. Main thread; each call is one round trip.
class X11Windows {
public:
    X11Windows() = delete;

    // The child of the root that holds `window`: the window manager's frame, or the window itself
    // when it is not managed. None when the window is unknown to the server.
    static xcb_window_t topLevel(WId window);
    // True when the server does not show the window: unmapped, or gone.
    static bool isOffScreen(xcb_window_t window);
};

} // namespace velmo::app
