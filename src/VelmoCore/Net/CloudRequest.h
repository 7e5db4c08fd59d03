#pragma once

#include "Net/CloudSpeechError.h"
#include "Net/HttpResponse.h"
#include "Net/RequestHandle.h"
#include "Runtime/Expected.h"

#include <functional>
#include <optional>
#include <set>

namespace velmo::core {

class ConnectionPool;
struct HttpRequest;

// The retry rule of the short cloud requests (transcription, speech): repeats on the providers'
// transient statuses and on transport failures, (n + 1) x 350 ms apart, renewing the pool's
// session once, at once, after a stalled connection. Waits run on the pool's scheduler.
class CloudRequest {
public:
    // Why no reply came back: a speech-service error, or a cancellation, which is never reported
    // as a network error. Cancelling the handle ends the request without any callback.
    struct Failure {
        std::optional<CloudSpeechError> error;

        static Failure cancellation() { return {}; }
        bool isCancellation() const { return !error; }
        bool operator==(const Failure&) const = default;
    };

    using Result = Expected<HttpResponse, Failure>;

    static constexpr double retryStep = 0.35;

    static const std::set<int>& transientStatuses();

    // Sends `request` through `pool`, repeating at most `retries` times. Any status is returned; a
    // transient one only after the last repeat. The pool counts the request in flight once, for the
    // whole operation, and gets it back exactly once however it ends.
    static RequestHandle send(const HttpRequest& request, ConnectionPool& pool, int retries,
                              std::function<void(Result)> done);

    CloudRequest() = delete;
};

} // namespace velmo::core
