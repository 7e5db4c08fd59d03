#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo::core {

// A signed-in session of the cloud service. The tokens are secrets: they are only ever sent to the
// service or kept in the credential store, never logged or shown.
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    // Seconds since 1970.
    double expiresAt = 0;
    QString userID;
    QString email;

    // Whether less than `within` seconds are left until the expiry (strictly less).
    bool expires(double within, double now) const;

    // The stored form: one JSON object with the five members, the expiry in seconds since 1970.
    QByteArray serialized() const;
    // Nothing unless `data` is such an object with every member of its type (others are ignored).
    static std::optional<AuthSession> fromSerialized(const QByteArray& data);

    bool operator==(const AuthSession&) const = default;
};

} // namespace velmo::core
