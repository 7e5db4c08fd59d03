/*
 * Sends each request as an Exchange that owns one network reply and lives inside the returned
 * handle. The exchange ends in one of three ways: the reply finishes, the silence timer fires, or
 * the handle destroys it. In each case detach() lets go of the reply first; only the first two
 * then report through finish(). The exchanges share the transport's network manager and scheduler.
 */
#include "Account/Platform/NetworkAccountTransport.h"

#include "Net/HttpRequest.h"
#include "Net/Platform/SystemProxyExceptLocal.h"
#include "Runtime/Scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace velmo::core {

namespace {

// Consulted only when no HTTP status arrived, so codes that Qt derives from a status, such as the
// one for 404, do not need a case here.
HttpErrorKind kindOf(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::TimeoutError:
        return HttpErrorKind::timedOut;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return HttpErrorKind::connectionLost;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return HttpErrorKind::cannotConnectToHost;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpErrorKind::secureConnectionFailed;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpErrorKind::cannotFindHost;
    case QNetworkReply::ProtocolUnknownError:
        return HttpErrorKind::unsupportedScheme;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::cancelled;
    default:
        return HttpErrorKind::other;
    }
}

} // namespace

class NetworkAccountTransport::Exchange final : public RequestHandle::Operation {
public:
    Exchange(QNetworkAccessManager& manager, Scheduler& scheduler, const HttpRequest& request,
             std::function<void(Expected<HttpResponse, HttpError>)> done)
        : scheduler_(scheduler), timeout_(request.timeout), done_(std::move(done)) {
        QNetworkRequest networkRequest(request.url);
        for (const auto& [name, value] : request.headers) {
            networkRequest.setRawHeader(name, value);
        }
        // A 3xx answer comes back as an ordinary response with its headers, leaving the decision
        // to follow it with the caller.
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::ManualRedirectPolicy);
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                    QNetworkRequest::AlwaysNetwork);
        networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        reply_ = manager.sendCustomRequest(networkRequest, request.method, request.body);
        // context_ is the receiver, so these lambdas, which capture `this`, are disconnected when
        // the exchange is destroyed.
        QObject::connect(reply_, &QNetworkReply::finished, &context_, [this] { onFinished(); });
        QObject::connect(reply_, &QNetworkReply::downloadProgress, &context_, [this] { armTimeout(); });
        QObject::connect(reply_, &QNetworkReply::uploadProgress, &context_, [this] { armTimeout(); });
        // Starts the first wait at once, because a host that never answers may produce no progress
        // signal to start it.
        armTimeout();
    }

    // Dropping an unfinished exchange aborts its request silently: done_ is not called.
    ~Exchange() override { detach(); }

private:
    // Each sign of progress replaces the running timer, so the limit bounds silence and not the
    // total duration. With a timeout_ of 30, progress at 20 moves the deadline to 50. A value of
    // zero or below sets no timer.
    void armTimeout() {
        if (timeout_ > 0) {
            timer_ = scheduler_.singleShot(timeout_, [this] {
                detach();
                finish(Unexpected{HttpError::timedOut()});
            });
        }
    }

    void onFinished() {
        // The outcome is settled from here on, so the time-out must not report a second one.
        timer_.cancel();
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A status means that the server answered, so a 404 or 500 is delivered as a response;
        // only a reply without one becomes an HttpError.
        if (!status.isValid()) {
            // The error is copied out before detach(), which clears reply_.
            const HttpError error{kindOf(reply_->error()), reply_->errorString()};
            detach();
            finish(Unexpected{error});
            return;
        }
        HttpResponse response;
        response.head.status = status.toInt();
        for (const auto& [name, value] : reply_->rawHeaderPairs()) {
            response.head.headers.emplace_back(name, value);
        }
        response.body = reply_->readAll();
        detach();
        finish(std::move(response));
    }

    // Disconnecting comes first because abort() emits finished itself and would re-enter
    // onFinished(). The reply is freed with deleteLater() since this may run inside one of its own
    // signals. A second call finds reply_ null and does nothing.
    void detach() {
        if (reply_) {
            QObject::disconnect(reply_, nullptr, &context_, nullptr);
            reply_->abort();
            reply_->deleteLater();
            reply_ = nullptr;
        }
    }

    void finish(Expected<HttpResponse, HttpError> result) {
        // The callback is moved to a local because it may drop the handle and so destroy this
        // exchange while it runs. No member may be touched after the call.
        auto done = std::move(done_);
        done(std::move(result));
    }

    Scheduler& scheduler_;
    double timeout_;
    std::function<void(Expected<HttpResponse, HttpError>)> done_;
    QObject context_;
    // Becomes null by itself if the manager, which is the reply's parent, is deleted first.
    QPointer<QNetworkReply> reply_;
    Timer timer_;
};

NetworkAccountTransport::NetworkAccountTransport(Scheduler& scheduler)
    : scheduler_(scheduler), manager_(std::make_unique<QNetworkAccessManager>()) {
    // The manager takes ownership of the factory.
    manager_->setProxyFactory(new SystemProxyExceptLocal);
    manager_->setCache(nullptr);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NetworkAccountTransport::~NetworkAccountTransport() = default;

RequestHandle NetworkAccountTransport::send(const HttpRequest& request,
                                            std::function<void(Expected<HttpResponse, HttpError>)> done) {
    return RequestHandle(std::make_unique<Exchange>(*manager_, scheduler_, request, std::move(done)));
}

} // namespace velmo::core
