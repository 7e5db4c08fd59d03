#pragma once

#include <functional>

namespace velmo::core {
class LiveSession;
}

namespace velmo::app {

// Stores the running live session as ended when the process exits without quitting (Qt's X11
// client calls exit(1) as soon as it finds its X connection broken, before anything else runs):
// an exit hook ends it at once with `LiveSession::endNow`. Only an exit on the main thread, while
// the hook exists, touches the session. One at a time; `running` gives the running session or
// null, and stays valid while the hook exists.
class LiveSessionExitHook {
public:
    explicit LiveSessionExitHook(std::function<core::LiveSession*()> running);
    ~LiveSessionExitHook();
    LiveSessionExitHook(const LiveSessionExitHook&) = delete;
    LiveSessionExitHook& operator=(const LiveSessionExitHook&) = delete;

    // What the exit hook does; callable on its own.
    static void endRunningSession();
};

} // namespace velmo::app
