/*
 * Tests a session's remaining lifetime and converts it to and from the JSON kept in storage; the
 * member names must match in both directions.
 */
#include "Account/AuthSession.h"

#include <nlohmann/json.hpp>

namespace velmo::core {

bool AuthSession::expires(double within, double now) const {
    // With expiresAt 1000 and within 60, the answer is false at now = 940 and true at 941.
    return expiresAt - now < within;
}

QByteArray AuthSession::serialized() const {
    const nlohmann::json json = {
        {"accessToken", accessToken.toStdString()},
        {"refreshToken", refreshToken.toStdString()},
        {"expiresAt", expiresAt},
        {"userID", userID.toStdString()},
        {"email", email.toStdString()},
    };
    return QByteArray::fromStdString(json.dump());
}

std::optional<AuthSession> AuthSession::fromSerialized(const QByteArray& data) {
    // Parsing does not throw, so empty or damaged data ends as no session.
    const auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    // Types are checked first because get() below throws on a mismatch. Empty strings pass.
    for (const char* member : {"accessToken", "refreshToken", "userID", "email"}) {
        if (!json.contains(member) || !json[member].is_string()) {
            return std::nullopt;
        }
    }
    if (!json.contains("expiresAt") || !json["expiresAt"].is_number()) {
        return std::nullopt;
    }
    const auto text = [&](const char* member) {
        return QString::fromStdString(json[member].get<std::string>());
    };
    return AuthSession{text("accessToken"), text("refreshToken"), json["expiresAt"].get<double>(),
                       text("userID"), text("email")};
}

} // namespace velmo::core
