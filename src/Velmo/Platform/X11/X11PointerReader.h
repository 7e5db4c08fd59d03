#pragma once

#include <QPoint>
#include <optional>
#include <xcb/xcb.h>

namespace velmo::app {

// Reads the pointer from the X server without waiting for a round trip: each read takes the reply
// to the request the previous read sent (it has long arrived when reads come a tick apart) and
// sends the next one. A position is thus one read old; the first read waits for its reply. Main
// thread; nothing without an X connection.
class X11PointerReader {
public:
    struct Pointer {
        QPoint position;
        bool buttonsDown = false;
    };

    X11PointerReader() = default;
    X11PointerReader(const X11PointerReader&) = delete;
    X11PointerReader& operator=(const X11PointerReader&) = delete;
    ~X11PointerReader();

    std::optional<Pointer> read();

private:
    std::optional<xcb_query_pointer_cookie_t> pending_;
};

} // namespace velmo::app
