#pragma once

#include "Account/Platform/NetworkAccountTransport.h"

namespace velmo::test {

// The sign-in client's own network transport, except that https requests to 127.0.0.1 go out as
// plain http: tests build endpoints as "https://127.0.0.1:<port>" (configured, as the product
// requires) and reach the local test server, which speaks no TLS.
class LoopbackAccountTransport final : public core::AccountTransport {
public:
    explicit LoopbackAccountTransport(core::Scheduler& scheduler) : network_(scheduler) {}

    core::RequestHandle
    send(const core::HttpRequest& request,
         std::function<void(core::Expected<core::HttpResponse, core::HttpError>)> done) override;

    // What the client handed over, before the scheme was changed.
    std::vector<core::HttpRequest> sent;

private:
    core::NetworkAccountTransport network_;
};

} // namespace velmo::test
