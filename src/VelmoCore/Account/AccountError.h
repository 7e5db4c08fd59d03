#pragma once

#include <QString>

namespace velmo::core {

// Why a sign-in request failed; `description()` is the sentence shown under the sign-in form.
struct AccountError {
    enum class Kind {
        network, // `text`: the platform's description of the transfer failure
        server,  // `text`: a sentence for the user
        notConfigured,
        invalidEmail,
        wrongCode,
        tooManyRequests,
        signedOut,
    };

    Kind kind = Kind::server;
    QString text;

    static AccountError network(QString message) { return {Kind::network, std::move(message)}; }
    static AccountError server(QString sentence) { return {Kind::server, std::move(sentence)}; }

    QString description() const;

    bool operator==(const AccountError&) const = default;
};

} // namespace velmo::core
