/*
 * Sends a recorded clip to a speech endpoint and hands back the trimmed text or a failure. The
 * transcriber builds the JSON request, and each call wraps it in an operation of its own that
 * holds the request, the callback and the right to one fall-back. Replies pass through one parsing
 * function, whose result decides between finishing and sending again with the other model. The
 * operation keeps its own share of the pool, so it does not depend on the transcriber staying
 * alive.
 */
#include "Speech/OpenRouterTranscriber.h"

#include "Net/CloudSpeechRequest.h"
#include "Net/ConnectionPool.h"
#include "Runtime/Scheduler.h"
#include "Text/TextRules.h"

#include <nlohmann/json.hpp>

namespace velmo::core {

namespace {

// Checks in order: a failed send, an error the reply itself reports, then a body without a string
// "text". An empty text still counts as success.
TranscriptRefining::Result textOf(const CloudRequest::Result& sent) {
    if (!sent) {
        return Unexpected{sent.error()};
    }
    const HttpResponse& response = sent.value();
    if (auto error = CloudSpeechError::fromReply(response)) {
        return Unexpected{CloudRequest::Failure{std::move(error)}};
    }
    // The last argument turns exceptions off: malformed JSON gives a discarded value, which fails
    // the is_object test below.
    const auto json = nlohmann::json::parse(response.body.begin(), response.body.end(), nullptr, false);
    // `contains` must come before the lookup, because `[]` with a missing key on a const object is
    // undefined behaviour.
    if (!json.is_object() || !json.contains("text") || !json["text"].is_string()) {
        return Unexpected{CloudRequest::Failure{CloudSpeechError::invalidResponse()}};
    }
    return text::trimmed(QString::fromStdString(json["text"].get<std::string>()));
}

} // namespace

// The request with the transcriber's model, then, after a reply that says the model is gone, the
// same request with the fall-back model.
class OpenRouterTranscriber::Transcription final : public RequestHandle::Operation {
public:
    Transcription(std::shared_ptr<ConnectionPool> pool, Expected<HttpRequest, CloudSpeechError> request,
                  bool mayFallBack, std::function<void(Result)> done)
        : pool_(std::move(pool)), mayFallBack_(mayFallBack), done_(std::move(done)) {
        if (!request) {
            // A request that could not be built is reported from a zero-delay timer rather than
            // from this constructor, so that `done` does not run before the caller holds the
            // handle.
            early_ = pool_->configuration().scheduler->singleShot(
                0, [this, error = request.error()] { finish(Unexpected{CloudRequest::Failure{error}}); });
            return;
        }
        request_ = std::move(request.value());
        send();
    }

private:
    void send() {
        sent_ = CloudRequest::send(request_, *pool_, retries, [this](CloudRequest::Result sent) {
            Result result = textOf(sent);
            // A failure can come without an error, so its presence is tested before the kind,
            // status and body are read.
            if (!result && mayFallBack_ && result.error().error &&
                result.error().error->kind == CloudSpeechError::Kind::http &&
                isModelGone(result.error().error->status, result.error().error->body)) {
                // Cleared before the second send, so a fall-back model that is gone too ends in a
                // failure instead of a loop.
                mayFallBack_ = false;
                useFallbackModel();
                send();
                return;
            }
            finish(std::move(result));
        });
    }

    // Only "model" changes; the rest of the body stays as it was sent.
    void useFallbackModel() {
        auto body = nlohmann::json::parse(request_.body.begin(), request_.body.end(), nullptr, false);
        if (body.is_object()) {
            body["model"] = fallbackModel.toStdString();
            request_.body = QByteArray::fromStdString(body.dump());
        }
    }

    void finish(Result result) {
        // The callback is moved to a local first, so it stays alive while it runs even if it
        // destroys this operation; no member may be touched after the call.
        auto done = std::move(done_);
        done(std::move(result));
    }

    std::shared_ptr<ConnectionPool> pool_;
    // Kept after sending, since the fall-back request is made by editing its body.
    HttpRequest request_;
    bool mayFallBack_;
    std::function<void(Result)> done_;
    RequestHandle sent_;
    Timer early_;
};

OpenRouterTranscriber::OpenRouterTranscriber(QString apiKey, const QString& model, QString baseURL,
                                             QMap<QString, QString> headers,
                                             std::shared_ptr<HttpSession> session)
    : apiKey_(std::move(apiKey)), model_(text::trimmed(model).isEmpty() ? defaultModel : model),
      baseURL_(std::move(baseURL)), headers_(std::move(headers)),
      pool_(CloudSpeechRequest::poolFor(std::move(session))) {}

Expected<HttpRequest, CloudSpeechError>
OpenRouterTranscriber::makeRequest(const QByteArray& wav, const std::optional<QString>& languageCode) const {
    // A braced list of pairs that start with a string becomes a JSON object, so "input_audio" is
    // an object with "data" and "format".
    nlohmann::json body = {
        {"model", model_.toStdString()},
        {"input_audio", {{"data", wav.toBase64().toStdString()}, {"format", "wav"}}},
    };
    // Without a language code the key is left out rather than sent empty.
    if (languageCode && !languageCode->isEmpty()) {
        body["language"] = languageCode->toStdString();
    }
    return CloudSpeechRequest::make(apiKey_, baseURL_, requestPath, requestTimeout, headers_,
                                    QByteArray::fromStdString(body.dump()));
}

RequestHandle OpenRouterTranscriber::transcribe(const QByteArray& wav,
                                                const std::optional<QString>& languageCode,
                                                std::function<void(Result)> done) {
    // No fall-back when the chosen model already is the fall-back one, as the second request would
    // be the same as the first.
    return RequestHandle(std::make_unique<Transcription>(pool_, makeRequest(wav, languageCode),
                                                         model_ != fallbackModel, std::move(done)));
}

bool OpenRouterTranscriber::isModelGone(int status, const QString& body) {
    const QString lower = text::lowercased(body);
    // The first two phrases count at any status and a 404 with any body. "Model x not found"
    // counts with status 400 but not with 500.
    return status == 404 || lower.contains(QLatin1String("no longer available")) ||
           lower.contains(QLatin1String("not a valid model")) ||
           (status == 400 && lower.contains(QLatin1String("model")) &&
            lower.contains(QLatin1String("not found")));
}

} // namespace velmo::core
