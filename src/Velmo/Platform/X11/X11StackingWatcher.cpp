/*
 * Watches the application's native X events and runs a callback when a window other than the
 * owner's is configured, mapped or circulated. Construction installs the filter and destruction
 * removes it; events are only observed here and go on to Qt.
 */
#include "Platform/X11/X11StackingWatcher.h"

#include "Platform/X11/X11OverlayWindow.h"

#include <QCoreApplication>
#include <xcb/xcb.h>

namespace velmo::app {

X11StackingWatcher::X11StackingWatcher(std::function<WId()> own, std::function<void()> restacked)
    : own_(std::move(own)), restacked_(std::move(restacked)) {
    X11OverlayWindow::watchStacking();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11StackingWatcher::~X11StackingWatcher() {
    // The application object may already be gone at this point.
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11StackingWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t window = XCB_WINDOW_NONE;
    // The top bit only marks events sent by a client through SendEvent; the low seven bits hold
    // the type.
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
        break;
    case XCB_MAP_NOTIFY:
        window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
        break;
    case XCB_CIRCULATE_NOTIFY:
        window = reinterpret_cast<const xcb_circulate_notify_event_t*>(event)->window;
        break;
    default:
        return false;
    }
    // Leaving out the own window keeps a raise made by the callback from setting off the callback
    // again.
    if (window != xcb_window_t(own_())) {
        restacked_();
    }
    return false;
}

} // namespace velmo::app
