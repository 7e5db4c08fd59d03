#pragma once

#include "Net/HttpError.h"
#include "Net/Platform/HttpTransfer.h"
#include "Net/RequestHandle.h"
#include "Runtime/Expected.h"

#include <functional>
#include <memory>

namespace velmo::core {

class ConnectionPool;
struct HttpRequest;

// Sends a streamed request and waits for its reply to begin, guarded against a stalled
// connection. The request goes out at once on the pool's current session; when no head has
// arrived after the hedge delay, or the first connection fails with a stall, the same request goes
// out once more on a renewed session while the first keeps going. The first head wins and the
// other connection is cancelled. At most two connections; failure only when both failed.
//
// The opening takes no slot of the pool: its caller holds one for the whole answer.
class HedgedOpening {
public:
    static constexpr double bytesPerExtraSecond = 150'000;

    // The winning transfer, its head delivered and its body still arriving. Set its handlers in
    // this call to get every piece as it arrives; pieces that come before are kept for them.
    using Done = std::function<void(Expected<std::unique_ptr<HttpTransfer>, HttpError>)>;

    // `stallDelay` plus one second for every 150,000 bytes of request body.
    static double hedgeDelay(double stallDelay, qsizetype bodyBytes);

    static RequestHandle open(const HttpRequest& request, ConnectionPool& pool, double stallDelay, Done done);
    // One connection and no second one, for a server on this computer: there is no network to
    // stall, and a duplicate request would make it do the work twice. A failure ends the opening.
    static RequestHandle openUnhedged(const HttpRequest& request, ConnectionPool& pool, Done done);

    HedgedOpening() = delete;
};

} // namespace velmo::core
