/*
 * Keeps one running request per segment and lets a caller wait until none is left. A task's
 * callback first calls finish with its token and, once its own work is done, settleIfIdle, which
 * ends the wait. The watchdog ends it too when the limit passes.
 */
#include "Live/RefinementTasks.h"

#include "Runtime/Scheduler.h"

namespace velmo::core {

RefinementTasks::RefinementTasks(Scheduler& mainThread) : mainThread_(mainThread) {}

RefinementTasks::Token RefinementTasks::add(const QString& segmentID,
                                            std::shared_ptr<TranscriptRefining> service,
                                            RequestHandle request) {
    const Token token = nextToken_++;
    // Replacing the entry destroys the old request handle, which cancels it. If token 5 is
    // replaced by 6, a late finish with 5 returns false and leaves the new task in place.
    tasks_[segmentID] = Entry{std::move(service), std::move(request), token};
    return token;
}

// Does not end a wait itself, so the task can still store its result, or add another task, before
// settleIfIdle runs.
bool RefinementTasks::finish(const QString& segmentID, Token token) {
    auto it = tasks_.find(segmentID);
    if (it == tasks_.end() || it->second.token != token) {
        return false;
    }
    tasks_.erase(it);
    return true;
}

void RefinementTasks::settleIfIdle() {
    if (tasks_.empty() && waiting_) {
        settleWait();
    }
}

void RefinementTasks::waitForAll(double limit, std::function<void()> done) {
    // Stored before the check for no tasks, because settleWait takes the callback from here.
    waiting_ = std::move(done);
    if (tasks_.empty()) {
        settleWait();
        return;
    }
    watchdog_ = mainThread_.singleShot(limit, [this] {
        cancelAll();
        settleWait();
    });
}

void RefinementTasks::cancelAll() {
    // Cancelling a request drops its report, so no entry is removed behind our back.
    tasks_.clear();
}

void RefinementTasks::settleWait() {
    watchdog_.cancel();
    tasks_.clear();
    // The callback is moved out and the member cleared before the call, so it runs once and may
    // itself start a new wait.
    if (auto done = std::move(waiting_)) {
        waiting_ = nullptr;
        done();
    }
}

} // namespace velmo::core
