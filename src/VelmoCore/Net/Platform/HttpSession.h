#pragma once

#include "Net/HttpError.h"
#include "Net/HttpResponse.h"
#include "Net/Platform/HttpTransfer.h"
#include "Runtime/Expected.h"

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace velmo::core {

struct HttpRequest;

// One network session: a QNetworkAccessManager with its own connections, shared by the requests
// issued on it. Sessions are created with std::make_shared and used on the main thread.
//
// A drained session accepts no new transfers; the ones running finish normally. Each transfer
// keeps its session alive until it ends, so a drained session (and its manager) goes away after
// its last reply.
//
// Only http and https are accepted. Requests that carry credentials never follow redirects (a
// redirect is returned as the reply); others follow those that are no less safe. The system proxy
// is used except for loopback hosts.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    explicit HttpSession(HttpSessionConfiguration configuration);
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;
    ~HttpSession();

    const HttpSessionConfiguration& configuration() const { return configuration_; }

    // Starts a streamed exchange; its handlers run from the next turn of the event loop on.
    std::unique_ptr<HttpTransfer> start(const HttpRequest& request, HttpTransfer::Handlers handlers);

    // Sends a request and collects the whole body.
    std::unique_ptr<HttpTransfer> fetch(const HttpRequest& request,
                                        std::function<void(Expected<HttpResponse, HttpError>)> done);

    void drain() { draining_ = true; }
    bool isDraining() const { return draining_; }

    static bool carriesCredentials(const HttpRequest& request);

private:
    HttpSessionConfiguration configuration_;
    QNetworkAccessManager* manager_;
    std::atomic<bool> draining_ = false;
};

} // namespace velmo::core
