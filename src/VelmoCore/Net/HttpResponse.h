#pragma once

#include "Net/HttpResponseHead.h"

#include <QByteArray>

namespace velmo::core {

// A whole HTTP reply: its head and the complete body.
struct HttpResponse {
    HttpResponseHead head;
    QByteArray body;

    bool operator==(const HttpResponse&) const = default;
};

} // namespace velmo::core
