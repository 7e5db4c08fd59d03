/*
 * Builds streamed chat requests for a chat-completions server and probes that server to see
 * whether it can be used. streamAnswer passes the engine, the request and a feed to
 * ChatCompletionStream; makeRequest and open prepare and send one such request. availability
 * settles what the configuration alone can show and otherwise calls validateKey or listModels,
 * which fetch a whole reply through pool_ with a GET made by probe. Addresses come from endpoint
 * and credentials from authorize on both paths. Failures travel as AnswerEngineError values or as
 * an unavailable report.
 */
#include "AI/OpenAICompatibleEngine.h"

#include "AI/AnswerStreamFeed.h"
#include "AI/ChatCompletionStream.h"
#include "Net/ConnectionPool.h"
#include "Runtime/Scheduler.h"
#include "Text/TextRules.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

using nlohmann::json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

class DeferredAction final : public RequestHandle::Operation {
public:
    explicit DeferredAction(Timer timer) : timer_(std::move(timer)) {}

private:
    Timer timer_;
};

// The handle of an availability check: cancelling it drops the request and the report.
class PendingCheck final : public Timer::Control {
public:
    void cancel() override {
        pending = false;
        request.cancel();
    }
    bool isPending() const override { return pending; }

    RequestHandle request;
    bool pending = true;
};

// The "id" of every entry of {"data": [{"id": "..."}, ...]}, or why the body is not such a list.
Expected<QStringList, QString> modelIdentifiers(const QByteArray& body) {
    // With exceptions switched off, malformed input yields a discarded value instead of a throw,
    // which would otherwise leave through the reply callback in listModels.
    const json list = json::parse(body.begin(), body.end(), nullptr, false);
    if (list.is_discarded()) {
        return Unexpected{u"The model list is not valid JSON."_s};
    }
    if (!list.is_object()) {
        return Unexpected{u"The model list is not a JSON object."_s};
    }
    const auto data = list.find("data");
    if (data == list.end()) {
        return Unexpected{u"The model list has no \"data\" member."_s};
    }
    if (!data->is_array()) {
        return Unexpected{u"The \"data\" member of the model list is not an array."_s};
    }
    QStringList identifiers;
    // One entry without a text id fails the whole list instead of being skipped. An empty array
    // yields an empty list, which counts as success.
    for (const json& entry : *data) {
        const auto id = entry.is_object() ? entry.find("id") : entry.end();
        if (!entry.is_object() || id == entry.end() || !id->is_string()) {
            return Unexpected{u"An entry of the model list has no \"id\" text."_s};
        }
        identifiers.append(QString::fromStdString(id->get_ref<const std::string&>()));
    }
    return identifiers;
}

// Plain text order: by Unicode scalar values, canonically equivalent texts alike.
void sortAscending(QStringList& texts) {
    // Keys are built once per text, not at each comparison. Code points are compared because
    // UTF-16 units order differently: U+1F600 starts with the unit D83D and would come before
    // U+FF21, though its scalar value is larger. The sort is stable, so texts with equal keys keep
    // the server's order.
    std::vector<std::pair<QList<uint>, QString>> keyed;
    keyed.reserve(texts.size());
    for (const QString& text : texts) {
        keyed.emplace_back(text::nfc(text).toUcs4(), text);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    texts.clear();
    for (auto& [key, text] : keyed) {
        texts.append(std::move(text));
    }
}

} // namespace

// The aliasing form of shared_ptr with an empty owner has no reference count, so neither this
// engine nor a copy of it can delete the shared pool. A pool built around a session goes with its
// last holder.
OpenAICompatibleEngine::OpenAICompatibleEngine(ModelServerConfiguration configuration,
                                               std::shared_ptr<HttpSession> session)
    : configuration_(std::move(configuration)),
      pool_(session ? std::make_shared<ConnectionPool>(std::move(session))
                    // The process-wide pool lives until the application object goes; nobody owns it.
                    : std::shared_ptr<ConnectionPool>(std::shared_ptr<ConnectionPool>(),
                                                      &ConnectionPool::shared())) {}

QString OpenAICompatibleEngine::name() const {
    if (!configuration_.displayName.isEmpty()) {
        return configuration_.displayName;
    }
    if (!configuration_.model.isEmpty()) {
        return configuration_.model;
    }
    return u"Model server"_s;
}

int OpenAICompatibleEngine::contextTokenLimit() const {
    return configuration_.contextTokenLimit;
}

bool OpenAICompatibleEngine::acceptsImages() const {
    return configuration_.acceptsImages;
}

std::optional<QUrl> OpenAICompatibleEngine::endpoint(const QString& path) const {
    QString base = text::trimmed(configuration_.baseURL);
    // Slashes are stripped before parsing because exactly one is put back below: a base path of
    // /v1// and the path models give /v1/models.
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    QUrl url(base, QUrl::StrictMode);
    // QUrl gives the scheme in lower case.
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s) || url.host().isEmpty()) {
        return std::nullopt;
    }
    // The existing path is read fully encoded and set in tolerant mode, so an escape such as %20
    // in it stays as it is. Taken as decoded text, its percent sign would be encoded again, giving
    // %2520.
    url.setPath(url.path(QUrl::FullyEncoded) + u'/' + path, QUrl::TolerantMode);
    return url;
}

void OpenAICompatibleEngine::authorize(HttpRequest& request) const {
    const QString key = text::trimmed(configuration_.apiKey);
    if (!key.isEmpty()) {
        request.setHeader("Authorization", "Bearer " + key.toUtf8());
    }
    if (configuration_.extraHeaders) {
        for (const auto& [name, value] : configuration_.extraHeaders->asKeyValueRange()) {
            request.setHeader(name.toUtf8(), value.toUtf8());
        }
    }
}

Expected<HttpRequest, AnswerEngineError>
OpenAICompatibleEngine::makeRequest(const AnswerRequest& request,
                                    const std::optional<QString>& reasoningEffort) const {
    const auto url = endpoint(u"chat/completions"_s);
    if (!url) {
        return Unexpected{AnswerEngineError::invalidEndpoint(configuration_.baseURL)};
    }
    // The JSON writer would quietly turn these into null.
    if (!std::isfinite(request.temperature)) {
        return Unexpected{AnswerEngineError::network(u"The temperature is not a finite number."_s)};
    }
    json userContent;
    // An image is dropped without an error when the configuration does not accept images, and the
    // content is then the plain prompt string. With an image the content becomes an array of
    // parts, text first.
    if (request.imageJPEG && configuration_.acceptsImages) {
        userContent = json::array({
            {{"type", "text"}, {"text", utf8(request.prompt)}},
            {{"type", "image_url"},
             {"image_url",
              {{"url", "data:image/jpeg;base64," + request.imageJPEG->toBase64().toStdString()}}}},
        });
    } else {
        userContent = utf8(request.prompt);
    }
    // max_tokens is never below the configured minimum: a request for 700 tokens under a minimum
    // of 2000 is sent as 2000.
    json body = {
        {"model", utf8(configuration_.model)},
        {"stream", true},
        {"temperature", request.temperature},
        {"max_tokens", std::max(request.maxResponseTokens, configuration_.minimumResponseTokens)},
        {"messages", json::array({
                         {{"role", "system"}, {"content", utf8(request.instructions)}},
                         {{"role", "user"}, {"content", std::move(userContent)}},
                     })},
    };
    if (reasoningEffort) {
        body["reasoning"] = {{"effort", utf8(*reasoningEffort)}};
    }
    // The models member is added only when a fallback differs from the main model, which then
    // leads the list. Model A with fallbacks A and B sends A, B; with the fallback A alone it
    // sends no list.
    json fallbacks = json::array();
    for (const QString& fallback : configuration_.fallbackModels) {
        if (fallback != configuration_.model) {
            fallbacks.push_back(utf8(fallback));
        }
    }
    if (!fallbacks.empty()) {
        fallbacks.insert(fallbacks.begin(), utf8(configuration_.model));
        body["models"] = std::move(fallbacks);
    }

    HttpRequest made;
    made.url = *url;
    made.method = "POST";
    made.timeout = streamTimeout;
    made.setHeader("Content-Type", "application/json");
    made.setHeader("Accept", "text/event-stream");
    authorize(made);
    // dump throws on a string that is not valid UTF-8. Catching it here keeps to the return type:
    // a failure comes back as a value.
    try {
        made.body = QByteArray::fromStdString(body.dump());
    } catch (const json::exception& error) {
        return Unexpected{AnswerEngineError::network(QString::fromUtf8(error.what()))};
    }
    return made;
}

RequestHandle OpenAICompatibleEngine::open(const HttpRequest& request, HedgedOpening::Done done) const {
    if (configuration_.isLocal()) {
        return HedgedOpening::openUnhedged(request, *pool_, std::move(done));
    }
    return HedgedOpening::open(request, *pool_, stallDelay, std::move(done));
}

std::optional<AnswerEngineError> OpenAICompatibleEngine::validate(const HttpResponse& response) {
    const int status = response.head.status;
    if (status >= 200 && status <= 299) {
        return std::nullopt;
    }
    return AnswerEngineError::http(status, QString::fromUtf8(response.body.left(errorBodyLimit)));
}

AnswerStream OpenAICompatibleEngine::streamAnswer(const AnswerRequest& request,
                                                  AnswerStream::Handlers handlers) {
    auto [stream, feed] = AnswerStream::open(*pool_->configuration().scheduler, std::move(handlers));
    ChatCompletionStream::start(*this, request, std::move(feed));
    // stream is a structured binding, which a return statement does not move from by itself, so
    // the move has to be written out.
    return std::move(stream);
}

Timer OpenAICompatibleEngine::availability(std::function<void(EngineAvailability)> done) {
    // The check owns its request, and the request's callback holds report. A shared pointer inside
    // report would close that circle and keep the check alive by itself.
    auto check = std::make_shared<PendingCheck>();
    // Callbacks never run once the check is cancelled, so the raw pointer stays valid for them.
    auto report = [check = check.get(), done = std::move(done)](EngineAvailability availability) {
        // Cleared before done runs, so the callback already sees a finished check, and nothing
        // here touches the check afterwards.
        check->pending = false;
        done(std::move(availability));
    };
    // Goes through soon, so the reason arrives after check->request is set and the Timer is
    // returned. The references it captures hold because it is called only inside this function;
    // the inner lambda copies what it needs.
    const auto unavailable = [&](QString reason) {
        check->request =
            soon([report, reason = std::move(reason)] { report(EngineAvailability::unavailable(reason)); });
    };
    if (!endpoint(u"models"_s)) {
        unavailable(AnswerEngineError::invalidEndpoint(configuration_.baseURL).description());
    } else if (configuration_.model.isEmpty()) {
        unavailable(u"No model is set for the server ("_s + configuration_.modelSetting + u")."_s);
    } else if (configuration_.requiresKey && text::trimmed(configuration_.apiKey).isEmpty()) {
        unavailable(u"There is no API key for the answer service on this computer."_s);
    } else if (configuration_.validationPath) {
        check->request = validateKey(*configuration_.validationPath, [report](const auto& error) {
            report(error ? EngineAvailability::unavailable(error->description())
                         : EngineAvailability::ready());
        });
    } else {
        // A readable model list is enough for ready; the configured model is not looked up in it.
        check->request = listModels([report](const Expected<QStringList, AnswerEngineError>& models) {
            report(models ? EngineAvailability::ready()
                          : EngineAvailability::unavailable(models.error().description()));
        });
    }
    return Timer(std::move(check));
}

RequestHandle
OpenAICompatibleEngine::validateKey(const QString& path,
                                    std::function<void(std::optional<AnswerEngineError>)> done) const {
    const auto url = endpoint(path);
    if (!url) {
        return soon(
            [done, error = AnswerEngineError::invalidEndpoint(configuration_.baseURL)] { done(error); });
    }
    return pool_->data(probe(*url, keyCheckTimeout), [done](Expected<HttpResponse, HttpError> reply) {
        if (!reply) {
            done(AnswerEngineError::network(reply.error()));
            return;
        }
        const int status = reply->head.status;
        // Refused credentials become unavailable with the message from the body, or a fixed text
        // if there is none, instead of the plain HTTP error that validate would make.
        if (status == 401 || status == 403) {
            done(AnswerEngineError::unavailable(AnswerEngineError::relayMessage(reply->body)
                                                    .value_or(u"The API key was not accepted by the answer "
                                                              u"service."_s)));
            return;
        }
        done(validate(*reply));
    });
}

RequestHandle
OpenAICompatibleEngine::listModels(std::function<void(Expected<QStringList, AnswerEngineError>)> done) const {
    const auto url = endpoint(u"models"_s);
    if (!url) {
        return soon([done, error = AnswerEngineError::invalidEndpoint(configuration_.baseURL)] {
            done(Unexpected{error});
        });
    }
    return pool_->data(probe(*url, modelListTimeout), [done](Expected<HttpResponse, HttpError> reply) {
        if (!reply) {
            done(Unexpected{AnswerEngineError::network(reply.error())});
            return;
        }
        if (auto error = validate(*reply)) {
            done(Unexpected{std::move(*error)});
            return;
        }
        // A 2xx status alone is not success: a body that is not a model list, such as a web page,
        // is reported as a network error.
        auto identifiers = modelIdentifiers(reply->body);
        if (!identifiers) {
            done(Unexpected{AnswerEngineError::network(identifiers.error())});
            return;
        }
        sortAscending(*identifiers);
        done(std::move(*identifiers));
    });
}

HttpRequest OpenAICompatibleEngine::probe(const QUrl& url, double timeout) const {
    HttpRequest request;
    request.url = url;
    request.method = "GET";
    request.timeout = timeout;
    authorize(request);
    return request;
}

// The returned handle owns the timer through DeferredAction, so a caller has to hold on to it
// until action has run.
RequestHandle OpenAICompatibleEngine::soon(std::function<void()> action) const {
    return RequestHandle(
        std::make_unique<DeferredAction>(pool_->configuration().scheduler->singleShot(0, std::move(action))));
}

} // namespace velmo::core
