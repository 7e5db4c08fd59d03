/*
 * Opens a request and hands over its transfer as soon as a response head arrives, racing a second
 * attempt when the first is slow or stalls. The first attempt runs on the pool's current session;
 * a timer or a stall starts at most one more, on the session renewIfCurrent returns. The first
 * head wins and the other attempt is dropped, while an error is reported only when no other
 * attempt is running. The pool's in-flight count is not touched here.
 */
#include "Net/HedgedOpening.h"

#include "Net/ConnectionPool.h"
#include "Net/HttpRequest.h"
#include "Runtime/Scheduler.h"

#include <array>
#include <optional>

namespace velmo::core {

namespace {

class Race final : public RequestHandle::Operation {
public:
    // Without a stall delay the race has one runner: no timer, and a stall does not start another.
    Race(ConnectionPool& pool, HttpRequest request, std::optional<double> stallDelay,
         HedgedOpening::Done done)
        : pool_(pool), request_(std::move(request)), done_(std::move(done)), starting_(pool_.current()),
          lastError_(HttpError::timedOut()), hedged_(!stallDelay) {
        start(0, starting_);
        running_ = 1;
        if (stallDelay) {
            timer_ = pool_.configuration().scheduler->singleShot(
                HedgedOpening::hedgeDelay(*stallDelay, request_.body.size()), [this] { onWaitedTooLong(); });
        }
    }

private:
    void start(std::size_t slot, const std::shared_ptr<HttpSession>& session) {
        HttpTransfer::Handlers handlers;
        handlers.head = [this, slot](const HttpResponseHead&) { onOpened(slot); };
        handlers.finished = [this, slot](const std::optional<HttpError>& error) {
            // An end with neither a head nor an error is a failure too; it takes the last error
            // seen, which starts as a timeout.
            onFailed(slot, error.value_or(lastError_));
        };
        attempts_[slot] = session->start(request_, std::move(handlers));
    }

    void onOpened(std::size_t slot) {
        std::unique_ptr<HttpTransfer> winner = std::move(attempts_[slot]);
        // Detaches the winner from this race, so that its later events no longer reach onFailed.
        winner->setHandlers({});
        for (auto& attempt : attempts_) {
            attempt.reset();
        }
        timer_.cancel();
        starting_.reset();
        auto done = std::move(done_);
        done(std::move(winner));
    }

    void onFailed(std::size_t slot, const HttpError& error) {
        attempts_[slot].reset();
        if (!hedged_ && error.isStall()) {
            // The new attempt replaces the stalled one, so running_ stays 1. The timer may still
            // fire, but hedged_ makes it do nothing.
            hedged_ = true;
            lastError_ = error;
            start(1, pool_.renewIfCurrent(starting_));
        } else if (running_ == 1) {
            timer_.cancel();
            starting_.reset();
            auto done = std::move(done_);
            done(Unexpected{error});
        } else {
            // One of two attempts failed: running_ goes from 2 to 1 and the outcome rests on the
            // other.
            --running_;
            lastError_ = error;
        }
    }

    void onWaitedTooLong() {
        if (hedged_ || running_ == 0) {
            return;
        }
        hedged_ = true;
        ++running_;
        start(1, pool_.renewIfCurrent(starting_));
    }

    ConnectionPool& pool_;
    HttpRequest request_;
    HedgedOpening::Done done_;
    std::shared_ptr<HttpSession> starting_;
    std::array<std::unique_ptr<HttpTransfer>, 2> attempts_;
    Timer timer_;
    HttpError lastError_;
    int running_ = 0;
    bool hedged_ = false;
};

} // namespace

// A larger body gets more time before the second attempt: a stallDelay of 5 s and a body of twice
// bytesPerExtraSecond give 7 s.
double HedgedOpening::hedgeDelay(double stallDelay, qsizetype bodyBytes) {
    return stallDelay + static_cast<double>(bodyBytes) / bytesPerExtraSecond;
}

RequestHandle HedgedOpening::open(const HttpRequest& request, ConnectionPool& pool, double stallDelay,
                                  Done done) {
    return RequestHandle(std::make_unique<Race>(pool, request, stallDelay, std::move(done)));
}

RequestHandle HedgedOpening::openUnhedged(const HttpRequest& request, ConnectionPool& pool, Done done) {
    return RequestHandle(std::make_unique<Race>(pool, request, std::nullopt, std::move(done)));
}

} // namespace velmo::core
