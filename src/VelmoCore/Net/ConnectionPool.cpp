/*
 * Hands out one shared HTTP session and decides when to replace it. A request goes through
 * acquire, fetch and release; acquire renews after a long idle time, renewIfCurrent after a stall.
 * data() wraps that path in a PooledFetch, which retries once and releases on completion or on
 * destruction. The mutex covers the counters, the last-use time and the current session, and is
 * not held while a fetch starts or a callback runs.
 */
#include "Net/ConnectionPool.h"

#include "Net/HttpRequest.h"
#include "Runtime/Clock.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"

#include <QCoreApplication>

namespace velmo::core {

namespace {

// data(): the request counts once in flight for the whole operation, retry included.
class PooledFetch final : public RequestHandle::Operation {
public:
    PooledFetch(ConnectionPool& pool, HttpRequest request,
                std::function<void(Expected<HttpResponse, HttpError>)> done)
        : pool_(pool), request_(std::move(request)), done_(std::move(done)) {
        send(pool_.acquire());
    }
    ~PooledFetch() override {
        if (!released_) {
            pool_.release();
        }
    }

private:
    void send(std::shared_ptr<HttpSession> session) {
        // The session is captured so that a stall is reported against the one this attempt used;
        // the pool may have moved on to another by then.
        transfer_ = session->fetch(request_, [this, session](Expected<HttpResponse, HttpError> result) {
            if (!result && result.error().isStall() && !retried_) {
                retried_ = true;
                send(pool_.renewIfCurrent(session));
                return;
            }
            released_ = true;
            pool_.release();
            auto done = std::move(done_);
            done(std::move(result));
        });
    }

    ConnectionPool& pool_;
    HttpRequest request_;
    std::function<void(Expected<HttpResponse, HttpError>)> done_;
    std::unique_ptr<HttpTransfer> transfer_;
    bool retried_ = false;
    bool released_ = false;
};

} // namespace

ConnectionPool::ConnectionPool(HttpSessionConfiguration configuration)
    : configuration_(configuration), current_(std::make_shared<HttpSession>(configuration)),
      lastUsed_(configuration.clock->monotonicNow()) {}

// Members are initialised in declaration order, configuration_ before current_, so the
// configuration is read before the session pointer is moved from.
ConnectionPool::ConnectionPool(std::shared_ptr<HttpSession> session)
    : configuration_(session->configuration()), current_(std::move(session)),
      lastUsed_(configuration_.clock->monotonicNow()) {}

ConnectionPool::~ConnectionPool() = default;

ConnectionPool& ConnectionPool::shared() {
    static ConnectionPool* pool = [] {
        static EventLoopScheduler* scheduler = new EventLoopScheduler;
        auto* made = new ConnectionPool(HttpSessionConfiguration{scheduler, &SystemClock::shared()});
        // Sessions hold Qt objects, which must go before the application object does.
        qAddPostRoutine([] {
            // The pool goes first because its configuration points at the scheduler.
            delete pool;
            delete scheduler;
        });
        return made;
    }();
    return *pool;
}

std::shared_ptr<HttpSession> ConnectionPool::acquire() {
    std::lock_guard guard(lock_);
    // With the last use at 100 s, a request at 125 s keeps the session and one at 126 s renews it.
    // While anything is in flight no idle renewal happens, however long that request has run.
    if (inFlight_ == 0 && configuration_.clock->monotonicNow() - lastUsed_ > idleLimit) {
        renewLocked();
    }
    ++inFlight_;
    lastUsed_ = configuration_.clock->monotonicNow();
    return current_;
}

void ConnectionPool::release() {
    std::lock_guard guard(lock_);
    inFlight_ = std::max(0, inFlight_ - 1);
    // Idle time is measured from the end of a request too, not only from its start.
    lastUsed_ = configuration_.clock->monotonicNow();
}

std::shared_ptr<HttpSession> ConnectionPool::renewIfCurrent(const std::shared_ptr<HttpSession>& failed) {
    std::lock_guard guard(lock_);
    if (current_ == failed) {
        renewLocked();
    }
    return current_;
}

std::shared_ptr<HttpSession> ConnectionPool::current() const {
    std::lock_guard guard(lock_);
    return current_;
}

int ConnectionPool::inFlight() const {
    std::lock_guard guard(lock_);
    return inFlight_;
}

int ConnectionPool::renewals() const {
    std::lock_guard guard(lock_);
    return renewals_;
}

RequestHandle ConnectionPool::data(const HttpRequest& request,
                                   std::function<void(Expected<HttpResponse, HttpError>)> done) {
    return RequestHandle(std::make_unique<PooledFetch>(*this, request, std::move(done)));
}

// The caller must hold lock_; taking it again here would be undefined behaviour, as std::mutex is
// not recursive. Requests that hold the old session's shared pointer keep it alive while it
// drains.
void ConnectionPool::renewLocked() {
    current_->drain();
    current_ = std::make_shared<HttpSession>(configuration_);
    ++renewals_;
}

} // namespace velmo::core
