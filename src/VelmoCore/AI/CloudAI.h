#pragma once

#include "Models/ModelServerConfiguration.h"
#include "Models/ServerEndpoints.h"
#include "Speech/OpenRouterTranscriber.h"
#include "Voice/OpenRouterSpeech.h"

#include <QMap>
#include <QString>

namespace velmo::core {

// The product's cloud relay as a signed-in user reaches it: answer, transcription and speech
// requests go to the endpoints' relay address with the user's access token and carry the
// project's publishable key. Answers name only the product's own model tag; transcription and
// speech name fixed models.
class CloudAI {
public:
    static inline const QString displayName = QStringLiteral("TalkZaffo AI");
    // The only model an answer request through the relay names.
    static inline const QString answerModel = QStringLiteral("talkzaffo");
    static inline const QString transcriptionModel = QStringLiteral("google/gemini-3.5-transcribe");
    static inline const QString speechModel = QStringLiteral("elevenlabs/eleven-flash-v2.5");
    static inline const QString speechVoice = QStringLiteral("george");

    // Nothing is checked by the builders: a blank token or an unconfigured address fails at the
    // first request.
    static ModelServerConfiguration configuration(const ServerEndpoints& endpoints,
                                                  const QString& accessToken, bool acceptsImages);
    // Both clients go through the shared connection pool.
    static OpenRouterTranscriber transcriber(const ServerEndpoints& endpoints, const QString& accessToken);
    static OpenRouterSpeech speech(const ServerEndpoints& endpoints, const QString& accessToken);

    // The header fields of every relay request: exactly "apikey", the publishable key (also when
    // it is empty).
    static QMap<QString, QString> headers(const ServerEndpoints& endpoints);

    CloudAI() = delete;
};

} // namespace velmo::core
