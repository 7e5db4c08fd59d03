#pragma once

#include "Net/RequestHandle.h"
#include "Runtime/Timer.h"
#include "Speech/TranscriptRefining.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace velmo::core {

class Scheduler;

// The running re-transcriptions of a live session, one per segment id. A task's own callback
// removes its entry with the token it was given; a stale token (of a replaced or cancelled task)
// changes nothing. Main thread only.
class RefinementTasks {
public:
    using Token = std::uint64_t;

    explicit RefinementTasks(Scheduler& mainThread);

    // Cancels a task already held for that segment, and returns the token of the new one. The
    // service is kept as long as its request.
    [[nodiscard]] Token add(const QString& segmentID, std::shared_ptr<TranscriptRefining> service,
                            RequestHandle request);
    // The token the next task will get.
    Token nextToken() const { return nextToken_; }
    // True when `token` still names the task of that segment; the entry is then removed.
    bool finish(const QString& segmentID, Token token);
    // For a task that has done all its work: ends a wait when no task is left.
    void settleIfIdle();

    bool isEmpty() const { return tasks_.empty(); }
    std::size_t count() const { return tasks_.size(); }

    // Runs `done` once every task has finished, but no later than `limit` seconds from now: then
    // every task still running is cancelled. Either way the map is empty when `done` runs. With no
    // task, `done` runs at once.
    void waitForAll(double limit, std::function<void()> done);
    void cancelAll();

private:
    struct Entry {
        std::shared_ptr<TranscriptRefining> service;
        RequestHandle request;
        Token token = 0;
    };

    void settleWait();

    Scheduler& mainThread_;
    std::map<QString, Entry> tasks_;
    Token nextToken_ = 1;
    Timer watchdog_;
    std::function<void()> waiting_;
};

} // namespace velmo::core
