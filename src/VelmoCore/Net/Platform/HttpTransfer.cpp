#include "Net/Platform/HttpTransfer.h"

#include "Net/HttpRequest.h"
#include "Net/Platform/HttpSession.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QNetworkReply>
#include <utility>

namespace velmo::core {

namespace {

HttpError errorOf(QNetworkReply::NetworkError code, const QString& message) {
    switch (code) {
    case QNetworkReply::TimeoutError:
        return {HttpErrorKind::timedOut, message};
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return {HttpErrorKind::connectionLost, message};
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return {HttpErrorKind::cannotConnectToHost, message};
    case QNetworkReply::SslHandshakeFailedError:
        return {HttpErrorKind::secureConnectionFailed, message};
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return {HttpErrorKind::cannotFindHost, message};
    case QNetworkReply::ProtocolUnknownError:
        return {HttpErrorKind::unsupportedScheme, message};
    case QNetworkReply::OperationCanceledError:
        return {HttpErrorKind::cancelled, message};
    default:
        return {HttpErrorKind::other, message};
    }
}

// Qt flags statuses such as 404 or 503 as errors; those are complete HTTP replies all the same.
// Transport failures and broken framing are not, even when a head had arrived.
bool isHttpReply(const QNetworkReply& reply) {
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
    const auto code = reply.error();
    return code == QNetworkReply::NoError ||
           (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           code == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

HttpError connectionLostMidReply() {
    return {HttpErrorKind::connectionLost,
            QStringLiteral("The connection was lost before the whole reply arrived.")};
}

} // namespace

HttpTransfer::HttpTransfer(std::shared_ptr<HttpSession> session, Handlers handlers)
    : session_(std::move(session)), configuration_(session_->configuration()),
      handlers_(std::make_shared<Handlers>(std::move(handlers))), alive_(std::make_shared<bool>(true)) {}

HttpTransfer::~HttpTransfer() {
    *alive_ = false;
    detachReply();
}

void HttpTransfer::setHandlers(Handlers handlers) {
    handlers_ = std::make_shared<Handlers>(std::move(handlers));
    if ((!pending_.isEmpty() && handlers_->data) || (pendingEnd_ && handlers_->finished)) {
        flushTimer_ = configuration_.scheduler->singleShot(0, [this] { flushPending(); });
    }
}

void HttpTransfer::flushPending() {
    if (!pending_.isEmpty() && handlers_->data) {
        const auto alive = alive_;
        deliverPiece(std::exchange(pending_, {}));
        if (!*alive) {
            return;
        }
    }
    if (pendingEnd_ && handlers_->finished) {
        const auto end = *std::exchange(pendingEnd_, std::nullopt);
        const auto alive = alive_;
        deliverEnd(end);
        if (*alive) {
            handlers_ = std::make_shared<Handlers>();
        }
    }
}

// Keeps arrival order: while something is kept back, later pieces join it.
void HttpTransfer::deliverPiece(QByteArray piece) {
    const auto handlers = handlers_;
    if (!handlers->data || !pending_.isEmpty() || flushTimer_.isPending()) {
        pending_.append(piece);
        return;
    }
    handlers->data(piece);
}

void HttpTransfer::deliverEnd(const std::optional<HttpError>& error) {
    const auto handlers = handlers_;
    if (!handlers->finished || !pending_.isEmpty() || flushTimer_.isPending()) {
        pendingEnd_ = error;
        return;
    }
    handlers->finished(error);
}

void HttpTransfer::begin(QNetworkReply* reply, const HttpRequest& request, bool followsRedirects) {
    reply_ = reply;
    followsRedirects_ = followsRedirects;
    expectsBody_ = request.method.compare("HEAD", Qt::CaseInsensitive) != 0;
    timeout_ = request.timeout;
    noteProgress();
    context_ = std::make_unique<QObject>();
    QObject* context = context_.get();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [this] {
        noteProgress();
        if (head_) {
            // The network layer quietly sends a GET again when its connection drops in the middle
            // of the body; what came before would be spliced with the new reply.
            abortWith(connectionLostMidReply());
            return;
        }
        deliverHead();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context, [this] {
        noteProgress();
        if (deliverHead()) {
            deliverAvailable();
        }
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, context, [this] { noteProgress(); });
    QObject::connect(reply, &QNetworkReply::finished, context, [this] { onFinished(); });
    if (timeout_ > 0) {
        armIdleTimer(timeout_);
    }
}

void HttpTransfer::failSoon(HttpError error) {
    failTimer_ =
        configuration_.scheduler->singleShot(0, [this, error = std::move(error)] { complete(error); });
}

void HttpTransfer::noteProgress() {
    lastProgress_ = configuration_.clock->monotonicNow();
}

void HttpTransfer::armIdleTimer(double delay) {
    idleTimer_ = configuration_.scheduler->singleShot(delay, [this] { checkIdle(); });
}

// One timer per time-out period instead of one per piece: on expiry it looks at how long the
// transfer has really been silent and waits for the rest when there was progress meanwhile.
void HttpTransfer::checkIdle() {
    const double silent = configuration_.clock->monotonicNow() - lastProgress_;
    if (silent >= timeout_ - 1e-9) {
        abortWith(HttpError::timedOut());
    } else {
        armIdleTimer(timeout_ - silent);
    }
}

bool HttpTransfer::deliverHead() {
    if (head_) {
        return true;
    }
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return true;
    }
    const int code = status.toInt();
    if (followsRedirects_ && code >= 300 && code <= 399 && reply_->hasRawHeader("Location")) {
        return true;
    }
    HttpResponseHead head{code, {}};
    for (const auto& [name, value] : reply_->rawHeaderPairs()) {
        head.headers.emplace_back(name, value);
    }
    head_ = head;
    const auto handlers = handlers_;
    const auto alive = alive_;
    if (handlers->head) {
        handlers->head(head);
    }
    return *alive;
}

bool HttpTransfer::deliverAvailable() {
    while (reply_->bytesAvailable() > 0) {
        QByteArray piece = reply_->readAll();
        if (!head_) {
            continue;
        }
        received_ += piece.size();
        if (received_ > maxBodyBytes) {
            abortWith(HttpError::bodyTooLarge());
            return false;
        }
        const auto alive = alive_;
        deliverPiece(std::move(piece));
        if (!*alive) {
            return false;
        }
    }
    return true;
}

void HttpTransfer::onFinished() {
    if (!isHttpReply(*reply_)) {
        const HttpError error = errorOf(reply_->error(), reply_->errorString());
        detachReply();
        complete(error);
        return;
    }
    if (!deliverHead() || !deliverAvailable()) {
        return;
    }
    const bool truncated = isTruncated();
    detachReply();
    if (truncated) {
        complete(connectionLostMidReply());
    } else {
        complete(std::nullopt);
    }
}

// The network layer sometimes takes a connection closed in the middle of a body for its end; a
// body shorter than its announced length is a lost connection, not a reply. (A compressed body
// arrives decoded, so its announced length says nothing about what is delivered.)
bool HttpTransfer::isTruncated() const {
    if (!head_ || !expectsBody_ || head_->status == 204 || head_->status == 304 ||
        !head_->header("Content-Encoding").isEmpty()) {
        return false;
    }
    bool known = false;
    const qint64 announced = head_->header("Content-Length").trimmed().toLongLong(&known);
    return known && received_ < announced;
}

void HttpTransfer::abortWith(HttpError error) {
    detachReply();
    complete(std::move(error));
}

void HttpTransfer::detachReply() {
    if (reply_) {
        // Only our own connections: the reply's internal ones carry the abort to the network thread.
        QObject::disconnect(reply_, nullptr, context_.get(), nullptr);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
}

void HttpTransfer::complete(std::optional<HttpError> error) {
    if (finished_) {
        return;
    }
    finished_ = true;
    idleTimer_.cancel();
    failTimer_.cancel();
    // Let a drained session go once its last transfer has ended.
    session_.reset();
    const auto alive = alive_;
    deliverEnd(error);
    if (*alive && !pendingEnd_) {
        // What the handlers hold (their owner's state, a session) need not live on with the handle.
        handlers_ = std::make_shared<Handlers>();
    }
}

} // namespace velmo::core
