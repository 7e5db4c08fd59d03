#pragma once

#include "Account/AccountTransport.h"

#include <memory>

class QNetworkAccessManager;

namespace velmo::core {

class Scheduler;

// The sign-in client's own network manager: it keeps and sends no cookies, caches nothing, follows
// no redirect (a redirect is returned as the reply) and never ignores a TLS error. A request that
// stays silent for its time-out fails; the wait runs on the injected scheduler.
class NetworkAccountTransport final : public AccountTransport {
public:
    explicit NetworkAccountTransport(Scheduler& scheduler);
    ~NetworkAccountTransport() override;

    RequestHandle send(const HttpRequest& request,
                       std::function<void(Expected<HttpResponse, HttpError>)> done) override;

private:
    class Exchange;

    Scheduler& scheduler_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace velmo::core
