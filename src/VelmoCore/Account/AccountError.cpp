/*
 * Maps each error kind to the sentence shown to the user; just network and server use the text
 * member, so text set on another kind is not displayed.
 */
#include "Account/AccountError.h"

namespace velmo::core {

QString AccountError::description() const {
    switch (kind) {
    case Kind::network:
        return QStringLiteral("TalkZaffo could not reach its server: ") + text;
    case Kind::server:
        return text;
    case Kind::notConfigured:
        return QStringLiteral("This copy of TalkZaffo is not connected to its server.");
    case Kind::invalidEmail:
        return QStringLiteral("That email address does not look right.");
    case Kind::wrongCode:
        return QStringLiteral(
            "That code is wrong or has expired. Check the latest email, or send a new code.");
    case Kind::tooManyRequests:
        return QStringLiteral("Too many tries. Wait a minute, then try again.");
    case Kind::signedOut:
        return QStringLiteral("Your sign-in has expired. Please sign in again.");
    }
    // Reached just for a value outside the enumeration. Without a default label, compilers can
    // warn when a new kind lacks its sentence.
    return {};
}

} // namespace velmo::core
