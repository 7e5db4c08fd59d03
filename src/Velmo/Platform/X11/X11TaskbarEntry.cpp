/*
 * Shows or hides a window's taskbar entry by asking the window manager to change its skip-taskbar
 * state. setShown looks up two atoms, each a round trip to the server, then sends one message to
 * the root window and does not wait for an outcome.
 */
#include "Platform/X11/X11TaskbarEntry.h"

#include "Platform/X11/X11Connection.h"

#include <QByteArray>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace velmo::app {

namespace {

// only_if_exists is 0, so the server creates an unknown name and None means that the request
// failed.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void X11TaskbarEntry::setShown(QWindow* window, bool shown) {
    auto* connection = X11Connection::get();
    if (!connection || !window || !window->isVisible())
        return;
    const auto state = atom(connection, "_NET_WM_STATE");
    const auto skip = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // The window manager owns the state of a mapped window: ask it to add or remove the flag.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = state;
    // The flag hides the entry, so the sense is reversed: shown sends 0 (remove), not shown sends
    // 1 (add).
    event.data.data32[0] = shown ? 0 : 1;
    event.data.data32[1] = skip;
    event.data.data32[3] = 1;
    xcb_send_event(connection, 0, X11Connection::root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

} // namespace velmo::app
