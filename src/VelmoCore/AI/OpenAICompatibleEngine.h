#pragma once

#include "AI/AnswerEngine.h"
#include "Models/ModelServerConfiguration.h"
#include "Net/HedgedOpening.h"
#include "Net/HttpRequest.h"
#include "Net/HttpResponse.h"
#include "Net/RequestHandle.h"

#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

namespace velmo::core {

class ConnectionPool;
class HttpSession;

// The answer engine of every server that speaks the OpenAI-compatible chat-completions protocol
// with a streamed reply: a model server on this computer, a router reached with the user's own key,
// the product's cloud relay. One request per try, opened hedged against a stalled connection (but
// for a server on this computer), read as server-sent events and handed on piece by piece.
//
// An engine is a value: it has no changing state, and copies share the pool. Everything it starts
// keeps what it needs, so a stream or a check may outlive the engine. Used on the main thread; the
// pool's scheduler is the main thread of the streams, their retry waits and the checks' reports.
class OpenAICompatibleEngine final : public AnswerEngine {
public:
    // Wait before the hedged second connection (plus the allowance for the request body).
    static constexpr double stallDelay = 4.0;
    // Longest silence while a streamed reply is awaited or read.
    static constexpr double streamTimeout = 45.0;
    static constexpr double keyCheckTimeout = 8.0;
    static constexpr double modelListTimeout = 6.0;
    // Error bodies: characters read of a streamed reply, bytes kept of a whole one.
    static constexpr qsizetype errorBodyLimit = 2000;

    // With a session the engine has a pool of its own around it; without one it sends through
    // the process-wide pool.
    explicit OpenAICompatibleEngine(ModelServerConfiguration configuration,
                                    std::shared_ptr<HttpSession> session = nullptr);

    const ModelServerConfiguration& configuration() const { return configuration_; }
    ConnectionPool& pool() const { return *pool_; }

    // The display name, else the model, else "Model server".
    QString name() const override;
    int contextTokenLimit() const override;
    bool acceptsImages() const override;

    // Checks, in order, the address, the model, the key and then the server itself (the key check
    // of the validation path, or the model list), with at most one request.
    [[nodiscard]] Timer availability(std::function<void(EngineAvailability)> done) override;
    [[nodiscard]] AnswerStream streamAnswer(const AnswerRequest& request,
                                            AnswerStream::Handlers handlers) override;

    // The server's model identifiers in ascending order, duplicates kept.
    [[nodiscard]] RequestHandle
    listModels(std::function<void(Expected<QStringList, AnswerEngineError>)> done) const;

    // `path` below the base address (trimmed, without trailing "/"); none unless that is an http
    // or https address with a host.
    std::optional<QUrl> endpoint(const QString& path) const;
    // The trimmed key as a bearer credential when it is not blank, then the extra header fields.
    void authorize(HttpRequest& request) const;
    // The streamed chat request; `reasoningEffort` is the effort to send, if any.
    Expected<HttpRequest, AnswerEngineError> makeRequest(const AnswerRequest& request,
                                                         const std::optional<QString>& reasoningEffort) const;
    // Sends one prepared request and reports the first connection whose head arrived: hedged,
    // except to a server on this computer.
    [[nodiscard]] RequestHandle open(const HttpRequest& request, HedgedOpening::Done done) const;
    // Fails a whole reply with a status outside 200-299, carrying the start of its body.
    static std::optional<AnswerEngineError> validate(const HttpResponse& response);

private:
    // Succeeds (no error) when the server accepts the credentials at `path`.
    [[nodiscard]] RequestHandle validateKey(const QString& path,
                                            std::function<void(std::optional<AnswerEngineError>)> done) const;
    // A plain authorised GET.
    HttpRequest probe(const QUrl& url, double timeout) const;
    // Runs `action` on the next turn of the loop: a result known at once is never reported inside
    // the call that asked for it.
    RequestHandle soon(std::function<void()> action) const;

    ModelServerConfiguration configuration_;
    std::shared_ptr<ConnectionPool> pool_;
};

} // namespace velmo::core
