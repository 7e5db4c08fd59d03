/*
 * Builds the ready-made errors for time-outs and size limits, and sorts error kinds into stalls
 * and the rest.
 */
#include "Net/HttpError.h"

namespace velmo::core {

HttpError HttpError::timedOut() {
    return {HttpErrorKind::timedOut, QStringLiteral("The request timed out.")};
}

HttpError HttpError::bodyTooLarge() {
    return {HttpErrorKind::tooLarge, QStringLiteral("The reply is too large.")};
}

HttpError HttpError::lineTooLong() {
    return {HttpErrorKind::tooLarge, QStringLiteral("A line of the event stream is too long.")};
}

// A failed host lookup is not a stall: cannotFindHost falls to the default with tooLarge and
// cancelled.
bool HttpError::isStall() const {
    switch (kind) {
    case HttpErrorKind::timedOut:
    case HttpErrorKind::connectionLost:
    case HttpErrorKind::cannotConnectToHost:
    case HttpErrorKind::secureConnectionFailed:
        return true;
    default:
        return false;
    }
}

} // namespace velmo::core
