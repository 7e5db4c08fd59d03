#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

namespace velmo::test {

// A request as the test server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connection = 0; // the server's number of the connection it came on, from 1

    QByteArray path() const;
    QByteArray header(const QByteArray& name) const;
    bool operator==(const RecordedRequest&) const = default;
};

} // namespace velmo::test
