#pragma once

#include "Services/DesktopSession.h"
#include "Services/GlobalKeyGrabber.h"

#include <memory>

namespace velmo::app {

// The key grabber for the session: X11's on X11, one that refuses everything elsewhere.
std::unique_ptr<GlobalKeyGrabber> makeDesktopKeyGrabber(DesktopSession session);

} // namespace velmo::app
