#pragma once

#include "Net/CloudSpeechError.h"
#include "Net/HttpRequest.h"
#include "Runtime/Expected.h"
#include "Speech/TranscriptRefining.h"

#include <QMap>
#include <memory>

namespace velmo::core {

class ConnectionPool;
class HttpSession;

// Cloud re-transcription through an OpenAI-style "audio/transcriptions" endpoint (the cloud relay
// or OpenRouter): the clip goes inline as base64 in a JSON body. When the service says the model
// is gone, one more request is made with the fall-back model. An immutable value; copies share the
// pool, and several transcriptions may run at once.
class OpenRouterTranscriber final : public TranscriptRefining {
public:
    static constexpr double requestTimeout = 12.0;
    static constexpr int retries = 2;
    static inline const QString requestPath = QStringLiteral("audio/transcriptions");
    static inline const QString fallbackModel = QStringLiteral("elevenlabs/scribe-v2");
    static inline const QString defaultModel = QStringLiteral("google/gemini-3.5-transcribe");

    // A blank model becomes the default one; any other is kept exactly. With a session the
    // transcriber gets a pool of its own around it, else it uses the shared pool.
    OpenRouterTranscriber(QString apiKey, const QString& model, QString baseURL,
                          QMap<QString, QString> headers = {},
                          std::shared_ptr<HttpSession> session = nullptr);

    const QString& apiKey() const { return apiKey_; }
    const QString& model() const { return model_; }
    const QString& baseURL() const { return baseURL_; }
    const QMap<QString, QString>& headers() const { return headers_; }
    ConnectionPool& pool() const { return *pool_; }

    Expected<HttpRequest, CloudSpeechError> makeRequest(const QByteArray& wav,
                                                        const std::optional<QString>& languageCode) const;

    RequestHandle transcribe(const QByteArray& wav, const std::optional<QString>& languageCode,
                             std::function<void(Result)> done) override;

    // Whether a failed reply says that the requested model no longer exists.
    static bool isModelGone(int status, const QString& body);

private:
    class Transcription;

    QString apiKey_;
    QString model_;
    QString baseURL_;
    QMap<QString, QString> headers_;
    std::shared_ptr<ConnectionPool> pool_;
};

} // namespace velmo::core
