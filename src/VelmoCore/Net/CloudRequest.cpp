/*
 * Runs one HTTP request to its final outcome, repeating it after a passing failure. The operation
 * acquires a session from the pool when it is built and fetches on it. Each reply or error then
 * either ends in finish() or leads to another attempt: at once on a renewed session after a first
 * stall, otherwise after a wait. Both kinds of repeat use up the same allowance.
 */
#include "Net/CloudRequest.h"

#include "Net/ConnectionPool.h"
#include "Net/HttpRequest.h"
#include "Runtime/Scheduler.h"

namespace velmo::core {

namespace {

class RetryingRequest final : public RequestHandle::Operation {
public:
    RetryingRequest(ConnectionPool& pool, HttpRequest request, int retries,
                    std::function<void(CloudRequest::Result)> done)
        : pool_(pool), request_(std::move(request)), retries_(std::max(0, retries)), done_(std::move(done)),
          session_(pool_.acquire()) {
        attempt();
    }
    // Covers a handle dropped before finish() ran: the constructor's acquire still needs its
    // release, and released_ prevents a second one.
    ~RetryingRequest() override {
        if (!released_) {
            pool_.release();
        }
    }

private:
    void attempt() {
        transfer_ = session_->fetch(request_, [this](Expected<HttpResponse, HttpError> result) {
            if (result) {
                onReply(std::move(result.value()));
            } else {
                onFailure(result.error());
            }
        });
    }

    void onReply(HttpResponse response) {
        if (CloudRequest::transientStatuses().contains(response.head.status) && attempts_ < retries_) {
            waitAndRepeat();
            return;
        }
        finish(std::move(response));
    }

    void onFailure(const HttpError& error) {
        if (error.kind == HttpErrorKind::unsupportedScheme) {
            finish(Unexpected{CloudRequest::Failure{CloudSpeechError::invalidResponse()}});
        } else if (error.kind == HttpErrorKind::cancelled) {
            // Ends when no repeat is left or when a stall follows the one renewal. With retries 0
            // even a first stall ends here, without a renewal.
            finish(Unexpected{CloudRequest::Failure::cancellation()});
        } else if (attempts_ >= retries_ || (error.isStall() && renewed_)) {
            finish(Unexpected{CloudRequest::Failure{CloudSpeechError::network(error.description())}});
        } else if (error.isStall()) {
            session_ = pool_.renewIfCurrent(session_);
            renewed_ = true;
            ++attempts_;
            attempt();
        } else {
            waitAndRepeat();
        }
    }

    void waitAndRepeat() {
        // attempts_ counts only repeats already begun, hence the + 1: the first wait is 0.35 s and
        // the next 0.70 s. A repeat after a stall counts too, so a wait that follows it is 0.70 s.
        const double delay = (attempts_ + 1) * CloudRequest::retryStep;
        wait_ = pool_.configuration().scheduler->singleShot(delay, [this] {
            ++attempts_;
            // A session renewed away by another request during the wait accepts no new requests.
            if (session_->isDraining()) {
                session_ = pool_.current();
            }
            attempt();
        });
    }

    // The pool gets its count back before the callback runs, so a request made inside the callback
    // sees it up to date. done_ is moved to a local because the callback may drop the handle that
    // owns this object.
    void finish(CloudRequest::Result result) {
        released_ = true;
        pool_.release();
        session_.reset();
        auto done = std::move(done_);
        done(std::move(result));
    }

    ConnectionPool& pool_;
    HttpRequest request_;
    int retries_;
    std::function<void(CloudRequest::Result)> done_;
    std::shared_ptr<HttpSession> session_;
    std::unique_ptr<HttpTransfer> transfer_;
    Timer wait_;
    int attempts_ = 0;
    bool renewed_ = false;
    bool released_ = false;
};

} // namespace

const std::set<int>& CloudRequest::transientStatuses() {
    static const std::set<int> statuses{429, 500, 502, 503, 504, 524, 529};
    return statuses;
}

RequestHandle CloudRequest::send(const HttpRequest& request, ConnectionPool& pool, int retries,
                                 std::function<void(Result)> done) {
    return RequestHandle(std::make_unique<RetryingRequest>(pool, request, retries, std::move(done)));
}

} // namespace velmo::core
