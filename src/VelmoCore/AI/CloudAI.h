#pragma once

#include "Models/ModelServerConfiguration.h"
#include "Models/ServerEndpoints.h"

#include <QMap>
#include <QString>

namespace velmo::core {

// The product's cloud relay as the answer engine reaches it for a signed-in user: requests go to
// the endpoints' relay address with the user's access token, name only the product's own model
// tag, and carry the project's publishable key.
class CloudAI {
public:
    static inline const QString displayName = QStringLiteral("TalkZaffo AI");
    // The only model an answer request through the relay names.
    static inline const QString answerModel = QStringLiteral("talkzaffo");

    // Nothing is checked here: a blank token or an unconfigured address fails at the first request.
    static ModelServerConfiguration configuration(const ServerEndpoints& endpoints,
                                                  const QString& accessToken, bool acceptsImages);

    // The header fields of every relay request: exactly "apikey", the publishable key (also when
    // it is empty).
    static QMap<QString, QString> headers(const ServerEndpoints& endpoints);

    CloudAI() = delete;
};

} // namespace velmo::core
