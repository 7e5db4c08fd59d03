#pragma once

#include <QByteArray>
#include <QUrl>
#include <utility>
#include <vector>

namespace velmo::core {

// One HTTP request as the clients build it. `timeout` is the longest silence allowed while waiting
// for data (before the head and between pieces of the body), not a limit on the whole exchange.
struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    double timeout = 60.0;

    // Sets a header field, replacing any earlier value of the same name (names compare without
    // regard to case).
    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;

    bool operator==(const HttpRequest&) const = default;
};

} // namespace velmo::core
