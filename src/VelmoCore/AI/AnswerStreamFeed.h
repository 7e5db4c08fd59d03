#pragma once

#include "AI/AnswerStream.h"

#include <QString>
#include <functional>
#include <memory>

namespace velmo::core {

class AnswerStreamChannel;

// The engine's end of an AnswerStream. Use it from one thread at a time (any thread). Everything
// after the first end is ignored, as is everything once the consumer has cancelled. A feed that is
// destroyed without having ended ends its stream as cancelled, so every stream ends once.
class AnswerStreamFeed {
public:
    AnswerStreamFeed(AnswerStreamFeed&& other) noexcept = default;
    AnswerStreamFeed& operator=(AnswerStreamFeed&& other) noexcept;
    AnswerStreamFeed(const AnswerStreamFeed&) = delete;
    AnswerStreamFeed& operator=(const AnswerStreamFeed&) = delete;
    ~AnswerStreamFeed();

    void send(const QString& piece);
    void finish();
    void fail(AnswerEngineError error);
    // The work was stopped from elsewhere before the reply was complete.
    void finishCancelled();

    // True once the consumer has cancelled; the engine's work should then stop.
    bool isCancelled() const;

    // `stop` runs on the main thread when the consumer cancels before the stream has ended (at
    // once, when it already has cancelled). It must not block.
    void onCancel(std::function<void()> stop);

private:
    friend class AnswerStream;
    explicit AnswerStreamFeed(std::shared_ptr<AnswerStreamChannel> channel);

    void end(AnswerStream::End end);

    std::shared_ptr<AnswerStreamChannel> channel_;
};

} // namespace velmo::core
