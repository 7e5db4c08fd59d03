/*
 * Looks up Qt's xcb connection and the root window of the server's first screen. The lookup gives
 * null without a QGuiApplication or on another platform; root() needs a connection and gives
 * XCB_WINDOW_NONE when there is no screen.
 */
#include "Platform/X11/X11Connection.h"

#include <QGuiApplication>

namespace velmo::app {

xcb_connection_t* X11Connection::get() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return nullptr;
    }
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t X11Connection::root(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace velmo::app
