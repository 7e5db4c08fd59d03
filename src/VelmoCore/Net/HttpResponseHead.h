#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

namespace velmo::core {

// The head of an HTTP reply: its status and header fields.
struct HttpResponseHead {
    int status = 0;
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;

    bool operator==(const HttpResponseHead&) const = default;
};

} // namespace velmo::core
