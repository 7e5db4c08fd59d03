#pragma once

#include "Net/HttpError.h"
#include "Net/HttpResponse.h"
#include "Net/RequestHandle.h"
#include "Runtime/Expected.h"

#include <functional>

namespace velmo::core {

struct HttpRequest;

// How the sign-in client's requests travel. Called on the main thread; `done` runs later on the
// main thread, exactly once, unless the handle is dropped first.
class AccountTransport {
public:
    virtual ~AccountTransport() = default;

    [[nodiscard]] virtual RequestHandle send(const HttpRequest& request,
                                             std::function<void(Expected<HttpResponse, HttpError>)> done) = 0;
};

} // namespace velmo::core
