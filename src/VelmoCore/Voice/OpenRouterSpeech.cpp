/*
 * Sends a line of text to a speech endpoint and turns the reply into raw samples with their rate.
 * A synthesis builds the request first, then either sends it through the connection pool or, when
 * it could not be built, reports that error from a timer. Both paths end in one finishing step
 * that gives up the callback. Replies are judged in a fixed order: transport failure, error reply,
 * then content type and size.
 */
#include "Voice/OpenRouterSpeech.h"

#include "Net/CloudSpeechRequest.h"
#include "Net/ConnectionPool.h"
#include "Runtime/Scheduler.h"
#include "Text/TextRules.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace velmo::core {

namespace {

// The checks run from the most specific error to the least, so a service's own error is reported
// before the general invalid response. A reply of type "application/json" that is no recognised
// error still fails here, as its body would otherwise be played as samples.
SpeechSynthesizing::Result speechOf(const CloudRequest::Result& sent) {
    if (!sent) {
        return Unexpected{sent.error()};
    }
    const HttpResponse& response = sent.value();
    if (auto error = CloudSpeechError::fromReply(response)) {
        return Unexpected{CloudRequest::Failure{std::move(error)}};
    }
    const QString contentType = QString::fromUtf8(response.head.header("Content-Type"));
    if (!contentType.startsWith(QLatin1String("audio/"), Qt::CaseInsensitive) ||
        response.body.size() < OpenRouterSpeech::smallestAudioBytes) {
        return Unexpected{CloudRequest::Failure{CloudSpeechError::invalidResponse()}};
    }
    return SynthesizedSpeech{response.body, OpenRouterSpeech::sampleRate(contentType)};
}

// A decimal integer above 0: an optional sign, then ASCII digits only, within 64 bits.
std::optional<qint64> positiveInteger(QStringView text) {
    // The sign is cut off only for the digit check; the conversion below reads the whole text. So
    // "+16000" gives 16000, "-5" passes the digit check but fails as not above 0, and a number
    // beyond 64 bits fails in the conversion.
    const QStringView digits =
        text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value <= 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

class OpenRouterSpeech::Synthesis final : public RequestHandle::Operation {
public:
    Synthesis(std::shared_ptr<ConnectionPool> pool, Expected<HttpRequest, CloudSpeechError> request,
              std::function<void(Result)> done)
        : pool_(std::move(pool)), done_(std::move(done)) {
        if (!request) {
            // A zero delay keeps `done` from running inside the constructor, before the caller
            // holds the handle.
            early_ = pool_->configuration().scheduler->singleShot(
                0, [this, error = request.error()] { finish(Unexpected{CloudRequest::Failure{error}}); });
            return;
        }
        sent_ = CloudRequest::send(request.value(), *pool_, retries,
                                   [this](CloudRequest::Result sent) { finish(speechOf(sent)); });
    }

private:
    void finish(Result result) {
        // The callback is moved to a local first, because it may drop the handle and so destroy
        // this object while it runs. No member may be touched after the call.
        auto done = std::move(done_);
        done(std::move(result));
    }

    std::shared_ptr<ConnectionPool> pool_;
    std::function<void(Result)> done_;
    RequestHandle sent_;
    Timer early_;
};

OpenRouterSpeech::OpenRouterSpeech(QString apiKey, QString model, const QString& voice, QString baseURL,
                                   QMap<QString, QString> headers, std::shared_ptr<HttpSession> session)
    : apiKey_(std::move(apiKey)), model_(std::move(model)), voice_(voice.isEmpty() ? defaultVoice : voice),
      baseURL_(std::move(baseURL)), headers_(std::move(headers)),
      pool_(CloudSpeechRequest::poolFor(std::move(session))) {}

Expected<HttpRequest, CloudSpeechError> OpenRouterSpeech::makeRequest(const QString& text) const {
    // The "pcm" format matches what the reply is stored as: samples without a header, whose rate
    // comes from the content type.
    const nlohmann::json body = {
        {"model", model_.toStdString()},
        {"input", text.toStdString()},
        {"voice", voice_.toStdString()},
        {"response_format", "pcm"},
    };
    return CloudSpeechRequest::make(apiKey_, baseURL_, requestPath, requestTimeout, headers_,
                                    QByteArray::fromStdString(body.dump()));
}

RequestHandle OpenRouterSpeech::synthesize(const QString& text, std::function<void(Result)> done) {
    return RequestHandle(std::make_unique<Synthesis>(pool_, makeRequest(text), std::move(done)));
}

qint64 OpenRouterSpeech::sampleRate(const QString& contentType) {
    // The first valid rate wins: "audio/pcm; rate=16000" gives 16000. Pieces without a name or
    // value, and rates such as "rate=0", are passed over.
    for (const QString& piece : contentType.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString parameter = text::trimmedHorizontal(piece);
        const qsizetype equals = parameter.indexOf(QLatin1Char('='));
        if (equals <= 0 || equals == parameter.size() - 1) {
            continue;
        }
        if (text::lowercased(QStringView(parameter).left(equals)) != QLatin1String("rate")) {
            continue;
        }
        if (const auto rate = positiveInteger(QStringView(parameter).mid(equals + 1))) {
            return *rate;
        }
    }
    return defaultSampleRate;
}

} // namespace velmo::core
