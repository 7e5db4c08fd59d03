#pragma once

#include <QString>

namespace velmo::core {

// Why an HTTP exchange ended without a complete reply. The first four kinds point at a stalled
// connection; a session that saw one is worth replacing.
enum class HttpErrorKind {
    timedOut,
    connectionLost,
    cannotConnectToHost,
    secureConnectionFailed,
    cannotFindHost,
    unsupportedScheme,
    tooLarge,
    cancelled,
    other,
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::other;
    QString message;

    static HttpError timedOut();
    static HttpError bodyTooLarge();
    static HttpError lineTooLong();

    bool isStall() const;
    QString description() const { return message; }

    bool operator==(const HttpError&) const = default;
};

} // namespace velmo::core
