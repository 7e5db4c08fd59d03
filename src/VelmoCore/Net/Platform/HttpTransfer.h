#pragma once

#include "Net/HttpError.h"
#include "Net/HttpResponseHead.h"
#include "Net/Platform/HttpSessionConfiguration.h"
#include "Runtime/Timer.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QObject;

namespace velmo::core {

class HttpSession;
struct HttpRequest;

// One HTTP exchange on a session, delivered as it arrives: the head once, then the body in pieces
// as the socket yields them, then the end. Everything happens on the main thread, straight from
// the network reply's signals, so a piece reaches its handler in the same turn of the event loop
// in which it arrived.
//
// Destroying the transfer aborts it and guarantees that no handler runs afterwards; that may be
// done from inside a handler. Handlers may also be replaced from inside a handler (the hedged
// opening hands the winning transfer to its caller while the head is being delivered). While no
// data or end handler is set, what arrives is kept and handed over, on the next turn of the loop,
// to the handlers set next.
//
// A status outside 200-299 is a reply like any other, even though the network layer flags it as an
// error. A body over `maxBodyBytes` ends the transfer with a `tooLarge` error. The request's time-out
// runs on the session's scheduler and clock, restarted by every sign of progress.
class HttpTransfer {
public:
    static constexpr qint64 maxBodyBytes = 32LL * 1024 * 1024;

    struct Handlers {
        std::function<void(const HttpResponseHead&)> head;
        std::function<void(const QByteArray&)> data;
        // No error: the whole body arrived. Called exactly once, last.
        std::function<void(const std::optional<HttpError>&)> finished;
    };

    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    ~HttpTransfer();

    void setHandlers(Handlers handlers);

    const std::optional<HttpResponseHead>& head() const { return head_; }
    bool isFinished() const { return finished_; }

private:
    friend class HttpSession;

    HttpTransfer(std::shared_ptr<HttpSession> session, Handlers handlers);

    void begin(QNetworkReply* reply, const HttpRequest& request, bool followsRedirects);
    void failSoon(HttpError error);

    void noteProgress();
    void armIdleTimer(double delay);
    void checkIdle();
    bool deliverHead();
    bool deliverAvailable();
    void onFinished();
    bool isTruncated() const;
    void abortWith(HttpError error);
    void detachReply();
    void complete(std::optional<HttpError> error);
    void deliverPiece(QByteArray piece);
    void deliverEnd(const std::optional<HttpError>& error);
    void flushPending();

    std::shared_ptr<HttpSession> session_;
    HttpSessionConfiguration configuration_;
    std::shared_ptr<Handlers> handlers_;
    std::shared_ptr<bool> alive_;
    QNetworkReply* reply_ = nullptr;
    std::unique_ptr<QObject> context_;
    Timer idleTimer_;
    Timer failTimer_;
    Timer flushTimer_;
    QByteArray pending_;
    std::optional<std::optional<HttpError>> pendingEnd_;
    std::optional<HttpResponseHead> head_;
    double timeout_ = 0;
    double lastProgress_ = 0;
    qint64 received_ = 0;
    bool followsRedirects_ = false;
    bool expectsBody_ = true;
    bool finished_ = false;
};

} // namespace velmo::core
