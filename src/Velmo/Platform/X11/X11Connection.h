#pragma once

#include <xcb/xcb.h>

namespace velmo::app {

// Qt's own connection to the X server. Requests sent on it are ordered with the map and unmap
// requests Qt sends for our windows. Null unless the application runs on the xcb platform.
class X11Connection {
public:
    X11Connection() = delete;

    // Main thread.
    static xcb_connection_t* get();
    static xcb_window_t root(xcb_connection_t* connection);
};

} // namespace velmo::app
