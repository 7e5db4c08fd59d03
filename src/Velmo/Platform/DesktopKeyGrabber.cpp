/*
 * Picks the key grabber for a session; if X11 yields none, the refusing one steps in, so the
 * result is never null.
 */
#include "Platform/DesktopKeyGrabber.h"

#include "Platform/X11/X11KeyGrabber.h"
#include "Services/UnavailableKeyGrabber.h"

namespace velmo::app {

std::unique_ptr<GlobalKeyGrabber> makeDesktopKeyGrabber(DesktopSession session) {
    if (session == DesktopSession::x11) {
        if (auto grabber = X11KeyGrabber::forApplication()) {
            return grabber;
        }
    }
    return std::make_unique<UnavailableKeyGrabber>();
}

} // namespace velmo::app
