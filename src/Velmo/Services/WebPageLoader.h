#pragma once

#include "Runtime/Expected.h"
#include "Runtime/Timer.h"
#include "Services/DocumentImportError.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>
#include <functional>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

// Downloads one web page for import: an HTTP GET asking for HTML, within the import's limits. It
// follows at most ImportLimits::maximumRedirects redirects, and only to http and https addresses;
// a body of more than ImportLimits::maximumPageBytes is refused as soon as it is announced or has
// arrived; the whole download, redirects included, must end within the time-out. Any status
// outside 200 to 299 fails. Main thread; `mainThread` must outlive the loader.
class WebPageLoader {
public:
    struct Page {
        QByteArray body;
        QByteArray contentType;
    };
    using Result = core::Expected<Page, DocumentImportError>;

    static inline const QByteArray accept = "text/html,application/xhtml+xml";

    WebPageLoader(core::Scheduler& mainThread, double timeoutSeconds);
    ~WebPageLoader();
    WebPageLoader(const WebPageLoader&) = delete;
    WebPageLoader& operator=(const WebPageLoader&) = delete;

    // `done` runs once on the main thread, never inside the call, unless the handle is dropped
    // or cancelled first, which also ends the download.
    [[nodiscard]] core::Timer load(const QUrl& url, std::function<void(Result)> done);

private:
    class Download;

    core::Scheduler& mainThread_;
    double timeoutSeconds_;
    QNetworkAccessManager network_;
};

} // namespace velmo::app
