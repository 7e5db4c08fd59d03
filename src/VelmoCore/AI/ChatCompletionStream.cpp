#include "AI/ChatCompletionStream.h"

#include "AI/ReasoningHintMemory.h"
#include "Net/CloudRequest.h"
#include "Net/ConnectionPool.h"
#include "Runtime/Scheduler.h"
#include "Text/TextRules.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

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
    engine_.pool().acquire();
    holdsSlot_ = true;
    const ModelServerConfiguration& configuration = engine_.configuration();
    effort_ = ReasoningHintMemory::shared().effort(configuration.model, configuration.reasoningEffort);
    feed_.onCancel([weak = weak_from_this()] {
        if (const auto work = weak.lock()) {
            work->end();
        }
    });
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
    const auto keep = self_;
    if (!opened) {
        fail(opened.error());
        return;
    }
    transfer_ = std::move(opened.value());
    onHead(transfer_->head()->status);
}

bool ChatCompletionStream::mayBlameReasoning(int status) const {
    return status == 400 && effort_ && transientRetries_ == 0;
}

void ChatCompletionStream::onHead(int status) {
    if (mayBlameReasoning(status)) {
        readErrorBody(status);
    } else if (CloudRequest::transientStatuses().contains(status) && transientRetries_ < 2) {
        transfer_.reset();
        retryAfter(transientRetries_ == 0 ? firstRetryDelay : secondRetryDelay);
    } else if (status < 200 || status > 299) {
        readErrorBody(status);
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
    errorBody_.clear();
    errorBodyFull_ = false;
    splitter_ = {};
    transfer_->setHandlers({{},
                            [this](const QByteArray& piece) { onErrorPiece(piece); },
                            [this](const std::optional<HttpError>& error) {
                                const auto keep = self_;
                                if (error) {
                                    fail(*error);
                                    return;
                                }
                                splitter_.finish([this](QByteArrayView line) { addErrorLine(line); });
                                onErrorBody();
                            }});
}

void ChatCompletionStream::onErrorPiece(const QByteArray& piece) {
    const auto keep = self_;
    const auto tooLong = splitter_.feed(piece, [this](QByteArrayView line) { addErrorLine(line); });
    if (tooLong) {
        fail(*tooLong);
    } else if (errorBodyFull_) {
        onErrorBody();
    }
}

// Lines are joined with nothing between them; the line that crosses the limit is kept whole.
void ChatCompletionStream::addErrorLine(QByteArrayView line) {
    if (errorBodyFull_) {
        return;
    }
    errorBody_.append(QString::fromUtf8(line));
    errorBodyFull_ = text::graphemeCount(errorBody_) > OpenAICompatibleEngine::errorBodyLimit;
}

void ChatCompletionStream::onErrorBody() {
    transfer_.reset();
    if (mayBlameReasoning(errorStatus_) && errorBody_.contains(u"reasoning"_s, Qt::CaseInsensitive)) {
        effort_ = ReasoningHintMemory::stepDown(*effort_);
        ReasoningHintMemory::shared().record(engine_.configuration().model, effort_);
        openTry();
        return;
    }
    fail(AnswerEngineError::http(errorStatus_, errorBody_));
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
    if (cancelled_) {
        end();
    } else if (refusal_) {
        fail(*refusal_);
    } else if (tooLong) {
        fail(*tooLong);
    }
}

void ChatCompletionStream::onStreamEnd(const std::optional<HttpError>& error) {
    const auto keep = self_;
    if (error) {
        fail(*error);
        return;
    }
    splitter_.finish([this](QByteArrayView line) { handleLine(line); });
    if (cancelled_) {
        end();
    } else if (refusal_) {
        fail(*refusal_);
    } else if (receivedText_) {
        complete();
    } else {
        fail(AnswerEngineError::emptyResponse());
    }
}

// The reading goes on after "[DONE]": only the end of the body ends the stream.
void ChatCompletionStream::handleLine(QByteArrayView line) {
    if (refusal_ || cancelled_) {
        return;
    }
    if (feed_.isCancelled()) {
        cancelled_ = true;
        return;
    }
    for (auto& event : parser_.consume(line)) {
        switch (event.kind) {
        case ServerSentEventParser::Event::Kind::delta:
            feed_.send(event.text);
            receivedText_ = true;
            break;
        case ServerSentEventParser::Event::Kind::failure:
            refusal_ = AnswerEngineError::refused(std::move(event.text));
            return;
        case ServerSentEventParser::Event::Kind::done:
            break;
        }
    }
}

void ChatCompletionStream::fail(AnswerEngineError error) {
    feed_.fail(std::move(error));
    end();
}

void ChatCompletionStream::fail(const HttpError& error) {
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
    if (holdsSlot_) {
        holdsSlot_ = false;
        engine_.pool().release();
    }
    wait_.cancel();
    opening_.cancel();
    transfer_.reset();
    self_.reset();
}

} // namespace velmo::core
