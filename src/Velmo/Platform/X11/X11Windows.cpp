#include "Platform/X11/X11Windows.h"

#include "Platform/X11/X11Connection.h"

#include <cstdlib>

namespace velmo::app {

xcb_window_t X11Windows::topLevel(WId window) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr) {
        return XCB_WINDOW_NONE;
    }
    const xcb_window_t root = X11Connection::root(connection);
    auto current = static_cast<xcb_window_t>(window);
    // Window managers nest frames a few levels deep at most; the bound guards against a tree that
    // changes under us.
    for (int depth = 0; depth < 16 && current != XCB_WINDOW_NONE; ++depth) {
        // With an error out-parameter, a vanished window does not come back as an error event.
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), &error);
        std::free(error);
        if (tree == nullptr) {
            return XCB_WINDOW_NONE;
        }
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) {
            return current;
        }
        current = parent;
    }
    return XCB_WINDOW_NONE;
}

bool X11Windows::isOffScreen(xcb_window_t window) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || window == XCB_WINDOW_NONE) {
        return true;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error);
    std::free(error);
    if (attributes == nullptr) {
        return true;
    }
    const bool offScreen = attributes->map_state != XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return offScreen;
}

} // namespace velmo::app
