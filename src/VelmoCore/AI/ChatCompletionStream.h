#pragma once

#include "AI/AnswerEngineError.h"
#include "AI/AnswerRequest.h"
#include "AI/AnswerStreamFeed.h"
#include "AI/EventStreamLineSplitter.h"
#include "AI/OpenAICompatibleEngine.h"
#include "AI/ServerSentEventParser.h"
#include "Net/ErrorBodyExcerpt.h"
#include "Net/Platform/HttpTransfer.h"

#include <memory>
#include <optional>

namespace velmo::core {

// The work behind one streamed answer of an OpenAICompatibleEngine: it holds a slot of the pool
// from start to end and makes up to three tries, each opened hedged. A 400 that blames the
// reasoning effort steps the effort down (remembered for the model), a transient status is tried
// again after 350 ms and then 700 ms, any other failing status ends with its body's start; a
// success is read line by line to the end of the body, each text piece sent on at once. A body that
// stays open after "[DONE]" is ended once it has brought no text for a short grace; one that closes
// with text but without "[DONE]" or a finish reason was cut off, and fails so. A server that
// ignores "stream" and answers with one JSON completion has that completion read whole.
//
// Everything runs on the main thread, from the callbacks of the network and the pool's scheduler.
// The work keeps itself alive until it ends; when the consumer cancels, it stops at once (closing
// its connections, dropping its wait) and gives its slot back.
class ChatCompletionStream : public std::enable_shared_from_this<ChatCompletionStream> {
public:
    static constexpr double firstRetryDelay = 0.35;
    static constexpr double secondRetryDelay = 0.70;
    // After "[DONE]", the longest wait for more text before the answer ends.
    static constexpr double graceAfterDone = 2.0;

    static void start(const OpenAICompatibleEngine& engine, const AnswerRequest& request,
                      AnswerStreamFeed feed);

    ChatCompletionStream(const ChatCompletionStream&) = delete;
    ChatCompletionStream& operator=(const ChatCompletionStream&) = delete;

private:
    ChatCompletionStream(const OpenAICompatibleEngine& engine, const AnswerRequest& request,
                         AnswerStreamFeed feed);

    void begin();
    void openTry();
    void onOpened(Expected<std::unique_ptr<HttpTransfer>, HttpError> opened);
    void onHead(int status);
    void readErrorBody(int status);
    void onErrorPiece(const QByteArray& piece);
    void onErrorBody();
    void readStream();
    void onStreamPiece(const QByteArray& piece);
    void onStreamEnd(const std::optional<HttpError>& error);
    void handleLine(QByteArrayView line);
    void handleEvents(std::vector<ServerSentEventParser::Event> events);
    void startGrace();
    void endOfBody();
    void readDocument();
    void onDocument();
    bool mayBlameReasoning(int status) const;
    void retryAfter(double delay);

    void fail(AnswerEngineError error);
    void fail(const HttpError& error);
    void complete();
    void end();

    OpenAICompatibleEngine engine_;
    AnswerRequest request_;
    AnswerStreamFeed feed_;
    // Set from start to end: the work owns itself while it runs.
    std::shared_ptr<ChatCompletionStream> self_;
    bool holdsSlot_ = false;

    std::optional<QString> effort_;
    // Tries after a transient status; their replies are not checked for a reasoning refusal.
    int transientRetries_ = 0;
    RequestHandle opening_;
    std::unique_ptr<HttpTransfer> transfer_;
    Timer wait_;

    EventStreamLineSplitter splitter_;
    ServerSentEventParser parser_;
    bool receivedText_ = false;
    bool sawDone_ = false;
    Timer grace_;
    std::optional<AnswerEngineError> refusal_;
    bool cancelled_ = false;
    QByteArray document_;

    int errorStatus_ = 0;
    std::optional<ErrorBodyExcerpt> errorBody_;
};

} // namespace velmo::core
