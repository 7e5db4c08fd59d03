#pragma once

#include <vector>

struct pa_operation;
struct pa_threaded_mainloop;

namespace velmo::core {

// The operations of one blocking query (PulseContext::query). The query's start function tracks
// each operation it begins; each operation's completion callback, on the loop thread, calls
// `complete()` once its whole answer is in (or `fail()`). The callbacks only store data and
// return: they never block. When the query ends, operations still pending are cancelled, so no
// callback runs after it returns.
class PulseQuery {
public:
    ~PulseQuery();
    PulseQuery(const PulseQuery&) = delete;
    PulseQuery& operator=(const PulseQuery&) = delete;

    // Takes the new reference of an operation; a null one (it could not be started) fails the
    // query.
    void track(pa_operation* operation);
    void complete();
    void fail();

    bool isFinished() const { return pending_ == 0; }
    bool hasFailed() const { return failed_; }

private:
    friend class PulseContext;
    explicit PulseQuery(pa_threaded_mainloop* loop) : loop_(loop) {}

    pa_threaded_mainloop* loop_;
    std::vector<pa_operation*> operations_;
    int pending_ = 0;
    bool failed_ = false;
};

} // namespace velmo::core
