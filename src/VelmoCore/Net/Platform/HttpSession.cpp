/*
 * Turns requests into running transfers on one shared network manager. A request is first checked
 * for its scheme and for draining, then given its redirect policy and sent, and the transfer takes
 * over the reply. Refused requests also yield a transfer, which reports the error through its
 * finished handler. Collecting a whole body is a thin layer over the streamed path, so both obey
 * the same checks.
 */
#include "Net/Platform/HttpSession.h"

#include "Net/HttpRequest.h"
#include "Net/Platform/SystemProxyExceptLocal.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace velmo::core {

HttpSession::HttpSession(HttpSessionConfiguration configuration)
    : configuration_(configuration), manager_(new QNetworkAccessManager) {
    // The manager takes ownership of the factory.
    manager_->setProxyFactory(new SystemProxyExceptLocal);
}

HttpSession::~HttpSession() {
    // The last transfer may end inside one of the manager's own signals.
    manager_->deleteLater();
}

std::unique_ptr<HttpTransfer> HttpSession::start(const HttpRequest& request,
                                                 HttpTransfer::Handlers handlers) {
    // The constructor is private to HttpTransfer and its friends, so std::make_unique cannot be
    // used. shared_from_this() needs the session to be owned by a shared_ptr already.
    std::unique_ptr<HttpTransfer> transfer(new HttpTransfer(shared_from_this(), std::move(handlers)));
    const QString scheme = request.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Fails on a later turn of the loop, so the caller holds the returned transfer before its
        // handler runs.
        transfer->failSoon({HttpErrorKind::unsupportedScheme,
                            QStringLiteral("The address \"%1\" is not an http or https address.")
                                .arg(request.url.toDisplayString())});
        return transfer;
    }
    if (draining_) {
        transfer->failSoon({HttpErrorKind::other, QStringLiteral("The connection was closed.")});
        return transfer;
    }
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    // Following a redirect could carry the key to another host, so such requests get the 3xx reply
    // itself.
    const bool followsRedirects = !carriesCredentials(request);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                followsRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager_->sendCustomRequest(networkRequest, request.method, request.body);
    transfer->begin(reply, request, followsRedirects);
    return transfer;
}

std::unique_ptr<HttpTransfer>
HttpSession::fetch(const HttpRequest& request, std::function<void(Expected<HttpResponse, HttpError>)> done) {
    // Shared by the three handlers, which fill it piece by piece; on an error the partial body is
    // dropped.
    auto response = std::make_shared<HttpResponse>();
    HttpTransfer::Handlers handlers;
    handlers.head = [response](const HttpResponseHead& head) { response->head = head; };
    handlers.data = [response](const QByteArray& piece) { response->body.append(piece); };
    handlers.finished = [response, done = std::move(done)](const std::optional<HttpError>& error) {
        if (error) {
            done(Unexpected{*error});
        } else {
            done(std::move(*response));
        }
    };
    return start(request, std::move(handlers));
}

// A credential header that is present but empty does not count.
bool HttpSession::carriesCredentials(const HttpRequest& request) {
    return !request.header("Authorization").isEmpty() || !request.header("apikey").isEmpty() ||
           !request.header("x-api-key").isEmpty();
}

} // namespace velmo::core
