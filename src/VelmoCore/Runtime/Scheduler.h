#pragma once

#include "Runtime/Timer.h"

#include <functional>

namespace velmo::core {

// Runs work on the main thread (the Qt event loop's thread), now or after a delay. Injected
// wherever the core waits, so tests advance virtual time instead of sleeping.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Runs `action` on the main thread once `seconds` have passed (0 or less: on the next turn of
    // the loop). Call from the main thread; keep the handle for as long as the action may run.
    [[nodiscard]] virtual Timer singleShot(double seconds, std::function<void()> action) = 0;

    // Queues `action` for the main thread. Safe to call from any thread; actions run in the order
    // they were posted.
    virtual void post(std::function<void()> action) = 0;
};

} // namespace velmo::core
