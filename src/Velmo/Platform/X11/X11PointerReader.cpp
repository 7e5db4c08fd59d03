#include "Platform/X11/X11PointerReader.h"

#include "Platform/X11/X11Connection.h"

#include <cstdlib>

namespace velmo::app {

X11PointerReader::~X11PointerReader() {
    xcb_connection_t* connection = X11Connection::get();
    if (pending_ && connection) {
        xcb_discard_reply(connection, pending_->sequence);
    }
}

std::optional<X11PointerReader::Pointer> X11PointerReader::read() {
    xcb_connection_t* connection = X11Connection::get();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const xcb_window_t root = X11Connection::root(connection);
    const xcb_query_pointer_cookie_t cookie = pending_ ? *pending_ : xcb_query_pointer(connection, root);
    pending_ = xcb_query_pointer(connection, root);
    xcb_flush(connection);
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    constexpr quint16 buttons =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    const Pointer pointer{QPoint(reply->root_x, reply->root_y), (reply->mask & buttons) != 0};
    std::free(reply);
    return pointer;
}

} // namespace velmo::app
