#pragma once

#include "Net/HttpError.h"
#include "Net/HttpResponse.h"
#include "Net/Platform/HttpSession.h"
#include "Net/RequestHandle.h"
#include "Runtime/Expected.h"

#include <functional>
#include <memory>
#include <mutex>

namespace velmo::core {

struct HttpRequest;

// The one session that model and speech requests share, so that their connections stay warm.
// It counts the requests in flight and replaces the session before a request when it has been
// idle for more than 25 s with nothing in flight (measured on the clock's boot-time reading, so
// a suspend counts as idle), and after a request failed in a way that points at a stalled
// connection. A replaced session is drained, never cancelled.
//
// Threads: the counters and the current session are guarded by a mutex that is held only for
// bookkeeping, so they may be read from any thread; sessions themselves (and thus acquire, renewals
// and data) belong to the main thread, where the network replies arrive. A pool outlives the
// requests made through it.
class ConnectionPool {
public:
    static constexpr double idleLimit = 25.0;

    // New sessions are made from `configuration`, whose clock also measures idleness.
    explicit ConnectionPool(HttpSessionConfiguration configuration);
    // Adopts a session; later renewals use its configuration.
    explicit ConnectionPool(std::shared_ptr<HttpSession> session);
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    ~ConnectionPool();

    // The process-wide pool on the main thread's event loop and the system clock. First use must
    // be on the main thread; it lives until the application object is destroyed.
    static ConnectionPool& shared();

    const HttpSessionConfiguration& configuration() const { return configuration_; }

    // Counts one request in flight, renewing first when the pool idled too long. Every acquire is
    // matched by exactly one release, whatever the outcome.
    std::shared_ptr<HttpSession> acquire();
    void release();

    // Renews when `failed` is still the current session, then returns the current session. Several
    // requests that stalled on one session thus cause one renewal.
    std::shared_ptr<HttpSession> renewIfCurrent(const std::shared_ptr<HttpSession>& failed);

    std::shared_ptr<HttpSession> current() const;
    int inFlight() const;
    int renewals() const;

    // One request, read whole, with one immediate retry on a renewed session after a stall.
    // Statuses are not examined.
    RequestHandle data(const HttpRequest& request,
                       std::function<void(Expected<HttpResponse, HttpError>)> done);

    static bool isStall(const HttpError& error) { return error.isStall(); }

private:
    void renewLocked();

    const HttpSessionConfiguration configuration_;
    mutable std::mutex lock_;
    std::shared_ptr<HttpSession> current_;
    int inFlight_ = 0;
    double lastUsed_ = 0;
    int renewals_ = 0;
};

} // namespace velmo::core
