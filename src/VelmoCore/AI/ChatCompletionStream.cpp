/*
 * Runs one chat completion from the first try to the end of its feed. openTry() sends a request,
 * and onHead() decides by status and content type whether to retry, read an error body, read one
 * JSON document or read a stream of lines. Both kinds of answer go through the parser to
 * handleEvents(), which sends the text to feed_. The object owns itself through self_ from start()
 * until end(). Outcomes found here end the feed first and then call end(), which gives the
 * connection slot back and drops the timers and the transfer.
 */
#include "AI/ChatCompletionStream.h"

#include "AI/ReasoningHintMemory.h"
#include "Net/CloudRequest.h"
#include "Net/ConnectionPool.h"
#include "Runtime/Scheduler.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

// "application/json", with or without parameters, as a server sends a completion it did not stream.
bool isJsonDocument(const QByteArray& contentType) {
    // Parameters are cut off and case is ignored: "Application/JSON; charset=utf-8" matches,
    // "text/event-stream" does not. An empty value still splits into one part, so front() is
    // valid.
    return contentType.split(';').front().trimmed().compare("application/json", Qt::CaseInsensitive) == 0;
}

} // namespace

void ChatCompletionStream::start(const OpenAICompatibleEngine& engine, const AnswerRequest& request,
                                 AnswerStreamFeed feed) {
    std::shared_ptr<ChatCompletionStream> work(new ChatCompletionStream(engine, request, std::move(feed)));
    work->self_ = work;
    work->begin();
}

ChatCompletionStream::ChatCompletionStream(const OpenAICompatibleEngine& engine, const AnswerRequest& request,
                                           AnswerStreamFeed feed)
    : engine_(engine), request_(request), feed_(std::move(feed)) {}

void ChatCompletionStream::begin() {
    // The slot is taken once and kept over all retries, until end().
    engine_.pool().acquire();
    holdsSlot_ = true;
    const ModelServerConfiguration& configuration = engine_.configuration();
    effort_ = ReasoningHintMemory::shared().effort(configuration.model, configuration.reasoningEffort);
    feed_.onCancel([weak = weak_from_this()] {
        if (const auto work = weak.lock()) {
            work->end();
        }
    });
    // If the consumer had already cancelled, onCancel() has run end() at once and self_ is empty.
    if (self_) {
        openTry();
    }
}

void ChatCompletionStream::openTry() {
    auto made = engine_.makeRequest(request_, effort_);
    if (!made) {
        fail(made.error());
        return;
    }
    opening_ = engine_.open(*made, [this](Expected<std::unique_ptr<HttpTransfer>, HttpError> opened) {
        onOpened(std::move(opened));
    });
}

void ChatCompletionStream::onOpened(Expected<std::unique_ptr<HttpTransfer>, HttpError> opened) {
    // end() resets self_, which may be the last owner, so this copy keeps the object alive until
    // the method returns. The other callbacks do the same.
    const auto keep = self_;
    if (!opened) {
        fail(opened.error());
        return;
    }
    transfer_ = std::move(opened.value());
    onHead(transfer_->head()->status);
}

bool ChatCompletionStream::mayBlameReasoning(int status) const {
    // After a transient retry a 400 is no longer put down to the reasoning effort, and without an
    // effort there is nothing to step down.
    return status == 400 && effort_ && transientRetries_ == 0;
}

void ChatCompletionStream::onHead(int status) {
    if (mayBlameReasoning(status)) {
        readErrorBody(status);
    } else if (CloudRequest::transientStatuses().contains(status) && transientRetries_ < 2) {
        transfer_.reset();
        // With the same transient status three times running, the waits are firstRetryDelay and
        // secondRetryDelay, and the third answer is read as an error.
        retryAfter(transientRetries_ == 0 ? firstRetryDelay : secondRetryDelay);
    } else if (status < 200 || status > 299) {
        readErrorBody(status);
    } else if (isJsonDocument(transfer_->head()->header("Content-Type"))) {
        readDocument();
    } else {
        readStream();
    }
}

void ChatCompletionStream::retryAfter(double delay) {
    ++transientRetries_;
    wait_ = engine_.pool().configuration().scheduler->singleShot(delay, [this] {
        const auto keep = self_;
        openTry();
    });
}

void ChatCompletionStream::readErrorBody(int status) {
    errorStatus_ = status;
    errorBody_.emplace(OpenAICompatibleEngine::errorBodyLimit);
    splitter_ = {};
    transfer_->setHandlers({{},
                            [this](const QByteArray& piece) { onErrorPiece(piece); },
                            [this](const std::optional<HttpError>& error) {
                                const auto keep = self_;
                                if (error) {
                                    fail(*error);
                                    return;
                                }
                                splitter_.finish([this](QByteArrayView line) { errorBody_->addLine(line); });
                                onErrorBody();
                            }});
}

// The excerpt stops taking lines once complete; the connection is closed right after this piece.
void ChatCompletionStream::onErrorPiece(const QByteArray& piece) {
    const auto keep = self_;
    const auto tooLong = splitter_.feed(piece, [this](QByteArrayView line) { errorBody_->addLine(line); });
    if (tooLong) {
        fail(*tooLong);
    } else if (errorBody_->isComplete()) {
        onErrorBody();
    }
}

void ChatCompletionStream::onErrorBody() {
    transfer_.reset();
    const QString body = errorBody_->text();
    // The server's refusal mentions reasoning, so the effort is stepped down, recorded for this
    // model, where begin() looks it up for later requests, and tried without a wait.
    if (mayBlameReasoning(errorStatus_) && body.contains(u"reasoning"_s, Qt::CaseInsensitive)) {
        effort_ = ReasoningHintMemory::stepDown(*effort_);
        ReasoningHintMemory::shared().record(engine_.configuration().model, effort_);
        openTry();
        return;
    }
    // Only a local server's body is searched for an overflow; from another server the same text is
    // reported as a plain HTTP error.
    if (engine_.configuration().isLocal() && AnswerEngineError::reportsContextOverflow(body.toUtf8())) {
        fail(AnswerEngineError::contextTooLarge());
        return;
    }
    fail(AnswerEngineError::http(errorStatus_, body));
}

void ChatCompletionStream::readStream() {
    splitter_ = {};
    transfer_->setHandlers({{},
                            [this](const QByteArray& piece) { onStreamPiece(piece); },
                            [this](const std::optional<HttpError>& error) { onStreamEnd(error); }});
}

void ChatCompletionStream::onStreamPiece(const QByteArray& piece) {
    const auto keep = self_;
    const auto tooLong = splitter_.feed(piece, [this](QByteArrayView line) { handleLine(line); });
    // handleLine() only records a cancel or a refusal. Both are acted on here, after feed() has
    // returned, because end() can drop the transfer and the object's hold on itself. They take
    // precedence over a line that is too long.
    if (cancelled_) {
        end();
    } else if (refusal_) {
        fail(*refusal_);
    } else if (tooLong) {
        fail(*tooLong);
    }
}

// After "[DONE]" the answer is complete: a connection that breaks then does not fail it.
void ChatCompletionStream::onStreamEnd(const std::optional<HttpError>& error) {
    const auto keep = self_;
    if (error && !sawDone_) {
        fail(*error);
        return;
    }
    endOfBody();
}

void ChatCompletionStream::endOfBody() {
    // The grace timer also leads here while the connection is still open, so the transfer is
    // dropped first; then whatever the splitter and the parser still hold is handled.
    transfer_.reset();
    splitter_.finish([this](QByteArrayView line) { handleLine(line); });
    if (!cancelled_ && !refusal_) {
        handleEvents(parser_.finish());
    }
    if (cancelled_) {
        end();
    } else if (refusal_) {
        fail(*refusal_);
    } else if (receivedText_ && !sawDone_ && !parser_.sawFinishReason()) {
        // Text with neither a done event nor a finish reason is a cut-off answer; either sign
        // alone is enough to complete it.
        fail(AnswerEngineError::cutOff());
    } else if (receivedText_) {
        complete();
    } else {
        fail(AnswerEngineError::emptyResponse());
    }
}

// The reading goes on after "[DONE]", for as long as text keeps coming within the grace.
void ChatCompletionStream::handleLine(QByteArrayView line) {
    if (refusal_ || cancelled_) {
        return;
    }
    if (feed_.isCancelled()) {
        cancelled_ = true;
        return;
    }
    handleEvents(parser_.consume(line));
}

void ChatCompletionStream::handleEvents(std::vector<ServerSentEventParser::Event> events) {
    for (auto& event : events) {
        switch (event.kind) {
        case ServerSentEventParser::Event::Kind::delta:
            feed_.send(event.text);
            receivedText_ = true;
            if (sawDone_) {
                startGrace();
            }
            break;
        case ServerSentEventParser::Event::Kind::failure:
            // Text sent before the failure stays with the consumer; events after it are dropped.
            refusal_ = AnswerEngineError::refused(std::move(event.text));
            return;
        case ServerSentEventParser::Event::Kind::done:
            // A repeated done event must not extend the grace.
            if (!sawDone_) {
                sawDone_ = true;
                startGrace();
            }
            break;
        }
    }
}

// Keep-alive comments and empty events do not extend it: only text does.
void ChatCompletionStream::startGrace() {
    grace_ = engine_.pool().configuration().scheduler->singleShot(graceAfterDone, [this] {
        const auto keep = self_;
        endOfBody();
    });
}

void ChatCompletionStream::readDocument() {
    document_.clear();
    transfer_->setHandlers({{},
                            [this](const QByteArray& piece) { document_.append(piece); },
                            [this](const std::optional<HttpError>& error) {
                                const auto keep = self_;
                                if (error) {
                                    fail(*error);
                                    return;
                                }
                                onDocument();
                            }});
}

void ChatCompletionStream::onDocument() {
    transfer_.reset();
    if (feed_.isCancelled()) {
        end();
        return;
    }
    handleEvents(parser_.consumeDocument(std::exchange(document_, {})));
    if (!refusal_) {
        handleEvents(parser_.finish());
    }
    if (refusal_) {
        fail(*refusal_);
    } else if (receivedText_) {
        // Unlike endOfBody(), this asks for no done event or finish reason: the body has ended
        // without a transport error, and text in it is enough.
        complete();
    } else {
        fail(AnswerEngineError::emptyResponse());
    }
}

void ChatCompletionStream::fail(AnswerEngineError error) {
    // The feed has to end before the object can go, or its destructor would end the stream as
    // cancelled and the error would be lost.
    feed_.fail(std::move(error));
    end();
}

void ChatCompletionStream::fail(const HttpError& error) {
    // A transfer that was cancelled is not a network failure, so the consumer gets a cancelled End
    // without an error.
    if (error.kind == HttpErrorKind::cancelled) {
        feed_.finishCancelled();
        end();
        return;
    }
    fail(AnswerEngineError::network(error));
}

void ChatCompletionStream::complete() {
    feed_.finish();
    end();
}

// Also where a consumer's cancel lands: whatever is under way is dropped and nothing more is sent.
void ChatCompletionStream::end() {
    // The flag keeps a second call, such as one after a cancel during a piece, from releasing the
    // slot twice.
    if (holdsSlot_) {
        holdsSlot_ = false;
        engine_.pool().release();
    }
    wait_.cancel();
    // endOfBody() can start the grace anew while it handles the last lines, so it is cancelled
    // here even when that timer led to this call.
    grace_.cancel();
    opening_.cancel();
    transfer_.reset();
    // This comes last because it may destroy the object; the timers and handlers dropped above
    // capture a bare `this`.
    self_.reset();
}

} // namespace velmo::core
