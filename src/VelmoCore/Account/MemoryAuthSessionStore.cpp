/*
 * Keeps one session in memory and answers asynchronously: results go through the scheduler with a
 * zero delay, so a completion is queued instead of being called directly by load() or save().
 */
#include "Account/MemoryAuthSessionStore.h"

#include "Runtime/Scheduler.h"

#include <algorithm>

namespace velmo::core {

MemoryAuthSessionStore::MemoryAuthSessionStore(std::optional<AuthSession> session, Scheduler& scheduler)
    : session_(std::move(session)), scheduler_(scheduler) {}

void MemoryAuthSessionStore::load(std::function<void(std::optional<AuthSession>)> done) {
    // The session is copied now, so a save() before the callback runs does not change what this
    // load delivers.
    later([done = std::move(done), session = session_] { done(session); });
}

void MemoryAuthSessionStore::save(std::optional<AuthSession> session, std::function<void()> done) {
    session_ = std::move(session);
    if (done) {
        later(std::move(done));
    }
}

void MemoryAuthSessionStore::later(std::function<void()> action) {
    // Spent timers are dropped only here, on the next call, which keeps pending_ from growing
    // without end.
    std::erase_if(pending_, [](const Timer& timer) { return !timer.isPending(); });
    pending_.push_back(scheduler_.singleShot(0, std::move(action)));
}

} // namespace velmo::core
