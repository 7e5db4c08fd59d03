/*
 * Sends shape, stacking and focus requests for a window over Qt's X connection, and answers
 * questions about windows by asking the server. The connection is fetched anew on every call, so
 * no state is kept between calls, and the methods that take a window also turn away id 0. Requests
 * that change something are followed by a flush, because XCB only queues them. Questions wait for
 * the reply and so block the caller for at least one round trip.
 */
#include "Platform/X11/X11OverlayWindow.h"

#include "Platform/X11/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/shape.h>

namespace velmo::app {

namespace {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Missing rects and an empty list differ: without a list the mask XCB_NONE removes the shape and
// the whole window counts again, while an empty list sets an empty region. Positions and sizes
// must fit the 16-bit fields of xcb_rectangle_t.
void setRegion(WId window, xcb_shape_kind_t kind, const std::optional<QList<QRect>>& rects) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || window == 0) {
        return;
    }
    const auto id = xcb_window_t(window);
    if (!rects) {
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, kind, id, 0, 0, XCB_NONE);
    } else {
        std::vector<xcb_rectangle_t> list;
        list.reserve(std::size_t(rects->size()));
        for (const QRect& rect : *rects) {
            list.push_back(
                {qint16(rect.x()), qint16(rect.y()), quint16(rect.width()), quint16(rect.height())});
        }
        // XCB_CLIP_ORDERING_UNSORTED promises the server nothing about the order, so the
        // rectangles may be listed in any order.
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             quint32(list.size()), list.data());
    }
    xcb_flush(connection);
}

// Null when the server answers with an error, for instance because the window is gone; the error
// is freed here and callers test the pointer.
Reply<xcb_get_window_attributes_reply_t> attributes(xcb_connection_t* connection, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error));
    std::free(error);
    return reply;
}

} // namespace

bool X11OverlayWindow::isAvailable() {
    return X11Connection::get() != nullptr;
}

void X11OverlayWindow::setInputRegion(WId window, const std::optional<QList<QRect>>& rects) {
    setRegion(window, XCB_SHAPE_SK_INPUT, rects);
}

void X11OverlayWindow::setBoundingRegion(WId window, const std::optional<QList<QRect>>& rects) {
    setRegion(window, XCB_SHAPE_SK_BOUNDING, rects);
}

std::optional<int> X11OverlayWindow::inputRectangleCount(WId window) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || window == 0) {
        return std::nullopt;
    }
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, xcb_window_t(window), XCB_SHAPE_SK_INPUT), &error));
    std::free(error);
    if (!reply) {
        return std::nullopt;
    }
    return int(reply->rectangles_len);
}

bool X11OverlayWindow::hasCompositor() {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr) {
        return false;
    }
    static constexpr char name[] = "_NET_WM_CM_S0";
    // The 1 asks for an existing atom without creating one, so an unknown name already means that
    // no compositor has claimed it; sizeof name - 1 leaves out the terminating zero.
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool X11OverlayWindow::isOverrideRedirect(WId window) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || window == 0) {
        return false;
    }
    const auto reply = attributes(connection, xcb_window_t(window));
    return reply && reply->override_redirect != 0;
}

bool X11OverlayWindow::isTopmost(WId window, const QList<xcb_window_t>& ignored) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || window == 0) {
        return false;
    }
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(
        connection, xcb_query_tree(connection, X11Connection::root(connection)), nullptr));
    if (!tree) {
        return false;
    }
    // Children come bottom to top; the highest one that is shown and not ignored is the one that counts.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // For children A, B, C from the bottom, with C ignored and B viewable, the answer is true for
    // B and false for A. An unmapped window gets false, as does one whose attributes cannot be
    // read.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        // The window itself is tested even when it is in ignored.
        if (children[i] != xcb_window_t(window) && ignored.contains(children[i])) {
            continue;
        }
        const auto reply = attributes(connection, children[i]);
        if (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE) {
            return children[i] == xcb_window_t(window);
        }
    }
    return false;
}

void X11OverlayWindow::raise(WId window) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || window == 0) {
        return;
    }
    const quint32 above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, xcb_window_t(window), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection);
}

void X11OverlayWindow::focus(WId window) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || window == 0) {
        return;
    }
    // The server accepts the focus change only for a viewable window. If the window later stops
    // being viewable, the focus reverts to its parent.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    xcb_flush(connection);
}

std::optional<int> X11OverlayWindow::depth(WId window) {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr || window == 0) {
        return std::nullopt;
    }
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(window)), nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    return int(geometry->depth);
}

void X11OverlayWindow::watchStacking() {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr) {
        return;
    }
    const xcb_window_t root = X11Connection::root(connection);
    const auto reply = attributes(connection, root);
    // Setting an event mask replaces this client's whole previous one, so the bits already
    // selected are read and added back. your_event_mask covers just this connection, which is Qt's
    // own.
    const quint32 mask = (reply ? reply->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

} // namespace velmo::app
