/*
 * Fetches a page over HTTP and reports it, or an error, through one callback. load() makes a
 * Download that the returned handle owns, and start() sends the first request under a deadline
 * that spans the redirects too. The reply's signals check the announced length, collect the body
 * and at the end choose between following a redirect, failing and handing over the page. Results
 * pass through finish(), which stops the request and the deadline before it calls back. The
 * callback doubles as the state: once it is empty, the download is over.
 */
#include "Services/WebPageLoader.h"

#include "Runtime/Scheduler.h"
#include "Services/ImportLimits.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

namespace velmo::app {

using core::Unexpected;

// One download and its redirects; owned by its handle.
class WebPageLoader::Download final : public core::Timer::Control {
public:
    Download(QNetworkAccessManager& network, std::function<void(Result)> done)
        : network_(network), done_(std::move(done)) {}
    ~Download() override { cancel(); }

    void start(const QUrl& url, core::Timer deadline) {
        deadline_ = std::move(deadline);
        request(url);
    }

    void timedOut(double seconds) {
        finish(Unexpected{DocumentImportError::download(
            QStringLiteral("it did not load within %1 seconds.").arg(seconds))});
    }

    void cancel() override {
        done_ = nullptr;
        drop();
    }
    bool isPending() const override { return bool(done_); }

private:
    void request(const QUrl& url) {
        QNetworkRequest request(url);
        request.setRawHeader("Accept", accept);
        // Redirects are followed here, where their count and scheme are checked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Kept because a redirect target may be relative: "/b" met at "/a" is resolved in
        // finished() against the address just asked for.
        url_ = url;
        // Bytes of a redirect's own body must not end up in the page.
        body_.clear();
        reply_ = network_.get(request);
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, [this] { checkAnnouncedLength(); });
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_,
                         [this] { static_cast<void>(readBody()); });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { finished(); });
    }

    int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void checkAnnouncedLength() {
        // A redirect's announced length is not judged, as its body is not the page; bytes that do
        // arrive still count in readBody().
        const bool redirect = status() >= 300 && status() < 400;
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (!redirect && length.isValid() && length.toLongLong() > ImportLimits::maximumPageBytes) {
            finish(Unexpected{DocumentImportError::pageTooLarge()});
        }
    }

    // False when the body is too large; the download has then ended.
    bool readBody() {
        body_.append(reply_->readAll());
        if (body_.size() > ImportLimits::maximumPageBytes) {
            finish(Unexpected{DocumentImportError::pageTooLarge()});
            return false;
        }
        return true;
    }

    void finished() {
        const QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid()) {
            finish(Unexpected{DocumentImportError::download(reply_->errorString())});
            return;
        }
        const int status = code.toInt();
        const QUrl target = reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // A 3xx status without a target, such as 304, is not followed and fails below as a status
        // outside 200 to 299.
        if (status >= 300 && status < 400 && !target.isEmpty()) {
            follow(url_.resolved(target));
            return;
        }
        if (status < 200 || status > 299) {
            finish(Unexpected{DocumentImportError::download(QStringLiteral("the site answered with status ") +
                                                            QString::number(status))});
            return;
        }
        if (readBody()) {
            // The page is built before finish() runs, so the header is read while reply_ is still
            // set.
            finish(Page{body_, reply_->rawHeader("Content-Type")});
        }
    }

    void follow(const QUrl& target) {
        drop();
        // With a maximum of 3, the third redirect is followed and the fourth fails.
        if (++redirects_ > ImportLimits::maximumRedirects) {
            finish(Unexpected{DocumentImportError::tooManyRedirects()});
        } else if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")) {
            finish(Unexpected{DocumentImportError::unsafeRedirect()});
        } else {
            request(target);
        }
    }

    void finish(Result result) {
        drop();
        deadline_.cancel();
        // The callback is moved out first, so it runs at most once and may drop the handle, which
        // can destroy this object, while it runs.
        if (auto done = std::exchange(done_, nullptr)) {
            done(std::move(result));
        }
    }

    // Ends the current request without any further signal from it.
    void drop() {
        if (QNetworkReply* reply = std::exchange(reply_, nullptr)) {
            // abort() emits finished(), which would be handled as a result if it were still
            // connected. Deletion is put off because this can run inside one of the reply's own
            // signals.
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }

    QNetworkAccessManager& network_;
    std::function<void(Result)> done_;
    core::Timer deadline_;
    QPointer<QNetworkReply> reply_;
    QUrl url_;
    QByteArray body_;
    int redirects_ = 0;
};

WebPageLoader::WebPageLoader(core::Scheduler& mainThread, double timeoutSeconds)
    : mainThread_(mainThread), timeoutSeconds_(timeoutSeconds) {}

WebPageLoader::~WebPageLoader() = default;

core::Timer WebPageLoader::load(const QUrl& url, std::function<void(Result)> done) {
    auto download = std::make_shared<Download>(network_, std::move(done));
    const std::weak_ptr<Download> weak = download;
    // The deadline holds the download weakly: the download owns the timer, and a strong pointer
    // could keep it alive after its handle is gone.
    download->start(url, mainThread_.singleShot(timeoutSeconds_, [weak, seconds = timeoutSeconds_] {
        if (const auto download = weak.lock()) {
            download->timedOut(seconds);
        }
    }));
    return core::Timer(download);
}

} // namespace velmo::app
