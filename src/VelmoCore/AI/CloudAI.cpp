/*
 * Turns server endpoints and an access token into the settings or clients for answers,
 * transcription and speech. All three builders take their address from the same relay URL and
 * their extra fields from headers(), so a change there reaches every kind of request.
 */
#include "AI/CloudAI.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

ModelServerConfiguration CloudAI::configuration(const ServerEndpoints& endpoints, const QString& accessToken,
                                                bool acceptsImages) {
    // The token is kept nowhere in this class, so a new token means building the configuration
    // again.
    return {
        .baseURL = endpoints.relayURL(),
        .model = answerModel,
        .apiKey = accessToken,
        .acceptsImages = acceptsImages,
        .contextTokenLimit = 32000,
        .displayName = displayName,
        .reasoningEffort = u"minimal"_s,
        .minimumResponseTokens = 2000,
        .validationPath = u"account"_s,
        .requiresKey = true,
        .fallbackModels = {},
        .extraHeaders = headers(endpoints),
    };
}

OpenRouterTranscriber CloudAI::transcriber(const ServerEndpoints& endpoints, const QString& accessToken) {
    return OpenRouterTranscriber(accessToken, transcriptionModel, endpoints.relayURL(), headers(endpoints));
}

OpenRouterSpeech CloudAI::speech(const ServerEndpoints& endpoints, const QString& accessToken) {
    return OpenRouterSpeech(accessToken, speechModel, speechVoice, endpoints.relayURL(), headers(endpoints));
}

QMap<QString, QString> CloudAI::headers(const ServerEndpoints& endpoints) {
    return {{u"apikey"_s, endpoints.publishableKey}};
}

} // namespace velmo::core
