#pragma once

#include <functional>

namespace velmo::app {

// Waits of the diagnostic modes: they run on the main thread and keep its event loop serving
// timers, engines and sound-server callbacks while they wait.
class MainLoopWait {
public:
    MainLoopWait() = delete;

    static void pause(double seconds);
    // Returns as soon as `done` holds, checked after every pass of the loop and every 10 ms;
    // false when it still does not hold after `timeout` seconds.
    static bool until(const std::function<bool()>& done, double timeout);
};

} // namespace velmo::app
