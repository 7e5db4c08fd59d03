#pragma once

#include <QString>
#include <QStringView>

namespace velmo::core {

// The product's cloud service: its project address and publishable (client-side) key. The texts are
// normalised once, when built, so users join paths to the address with a single "/"; assigning a
// field later stores it as given.
class ServerEndpoints {
public:
    // The address is trimmed and loses every trailing "/"; the key is trimmed only.
    ServerEndpoints(QStringView projectAddress, QStringView key);

    QString projectURL;
    QString publishableKey;

    // Address of the cloud service's AI relay function.
    QString relayURL() const;
    // An absolute https address with a host, and a key.
    bool isConfigured() const;

    bool operator==(const ServerEndpoints&) const = default;

private:
    static QString trimmed(QStringView address);
};

} // namespace velmo::core
