#pragma once

#include "Net/CloudSpeechError.h"
#include "Net/HttpRequest.h"
#include "Runtime/Expected.h"
#include "Voice/SpeechSynthesizing.h"

#include <QMap>
#include <memory>

namespace velmo::core {

class ConnectionPool;
class HttpSession;

// Cloud speech through an OpenAI-style "audio/speech" endpoint (the cloud relay or OpenRouter),
// answered with raw 16-bit PCM. An immutable value; copies share the pool, and several syntheses
// may run at once.
class OpenRouterSpeech final : public SpeechSynthesizing {
public:
    static constexpr double requestTimeout = 30.0;
    static constexpr int retries = 2;
    static constexpr qint64 defaultSampleRate = 24000;
    static constexpr qsizetype smallestAudioBytes = 2;
    static inline const QString requestPath = QStringLiteral("audio/speech");
    static inline const QString defaultVoice = QStringLiteral("george");

    // An empty voice becomes the default one; everything else is kept as given. With a session the
    // synthesizer gets a pool of its own around it, else it uses the shared pool.
    OpenRouterSpeech(QString apiKey, QString model, const QString& voice, QString baseURL,
                     QMap<QString, QString> headers = {}, std::shared_ptr<HttpSession> session = nullptr);

    const QString& apiKey() const { return apiKey_; }
    const QString& model() const { return model_; }
    const QString& voice() const { return voice_; }
    const QString& baseURL() const { return baseURL_; }
    const QMap<QString, QString>& headers() const { return headers_; }
    ConnectionPool& pool() const { return *pool_; }

    Expected<HttpRequest, CloudSpeechError> makeRequest(const QString& text) const;

    RequestHandle synthesize(const QString& text, std::function<void(Result)> done) override;

    // The "rate=" parameter of a content type, else 24000.
    static qint64 sampleRate(const QString& contentType);

private:
    class Synthesis;

    QString apiKey_;
    QString model_;
    QString voice_;
    QString baseURL_;
    QMap<QString, QString> headers_;
    std::shared_ptr<ConnectionPool> pool_;
};

} // namespace velmo::core
