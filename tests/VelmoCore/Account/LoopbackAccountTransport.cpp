/*
 * Keeps each request as it was given, then sends a copy over the network, with the scheme changed
 * only for that one address.
 */
#include "LoopbackAccountTransport.h"

#include "Net/HttpRequest.h"

namespace velmo::test {

core::RequestHandle LoopbackAccountTransport::send(
    const core::HttpRequest& request,
    std::function<void(core::Expected<core::HttpResponse, core::HttpError>)> done) {
    sent.push_back(request);
    core::HttpRequest local = request;
    // The host is compared as text, so a request to localhost keeps its https scheme.
    if (local.url.host() == QLatin1String("127.0.0.1") && local.url.scheme() == QLatin1String("https")) {
        local.url.setScheme(QStringLiteral("http"));
    }
    return network_.send(local, std::move(done));
}

} // namespace velmo::test
