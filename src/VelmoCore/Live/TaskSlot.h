#pragma once

#include "Runtime/Timer.h"

#include <cstdint>
#include <utility>

namespace velmo::core {

// One field of the live session that holds at most one pending task of one kind. Every new task
// and every cancel opens a new generation; a callback compares the token it was given with the
// slot's, so a callback of a cancelled or replaced task never changes state even if it runs.
// Main thread only.
template <typename Handle = Timer> class TaskSlot {
public:
    using Token = std::uint64_t;

    // Cancels the task held and returns the token of the one about to be stored with `hold`.
    [[nodiscard]] Token renew() {
        cancel();
        return generation_;
    }
    void hold(Handle handle) { handle_ = std::move(handle); }

    void cancel() {
        handle_.cancel();
        handle_ = Handle();
        ++generation_;
    }
    // For the task itself when it has run: the slot is empty again and the token goes stale.
    void finish(Token token) {
        if (isCurrent(token)) {
            handle_ = Handle();
            ++generation_;
        }
    }

    bool isCurrent(Token token) const { return token == generation_; }

private:
    Handle handle_;
    Token generation_ = 0;
};

} // namespace velmo::core
