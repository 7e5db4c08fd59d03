#pragma once

#include "AI/AnswerEngineError.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velmo::core {

class AnswerStreamChannel;
class AnswerStreamFeed;
class Scheduler;

// The consumer's handle on one streamed reply.
//
// Threading contract:
// - Every handler runs on the main thread (through the engine's Scheduler), never inside the call
//   that set the stream up.
// - `onPiece` runs zero or more times, in the order the engine produced the pieces; no piece is
//   dropped however slowly the main thread reads them. Then `onEnd` runs exactly once.
// - Destroying the handle or calling `cancel()` (on the main thread) ends the stream for the
//   consumer: no handler runs afterwards, even for pieces already queued, and the engine is told to
//   stop its work. Cancelling from inside a handler is allowed.
// - The engine writes through an AnswerStreamFeed, from any one thread at a time.
class AnswerStream {
public:
    // How a stream ended.
    struct End {
        enum class Kind {
            // The pieces delivered make up the whole reply.
            completed,
            // The engine failed; `error` says why. Pieces delivered before stay with the consumer.
            failed,
            // The engine's work was stopped by something other than this handle before the reply
            // was complete, so the pieces delivered are not the whole reply.
            cancelled,
        };

        Kind kind = Kind::completed;
        std::optional<AnswerEngineError> error;

        static End completed() { return {}; }
        static End failed(AnswerEngineError error) { return {Kind::failed, std::move(error)}; }
        static End cancelled() { return {Kind::cancelled, std::nullopt}; }

        bool operator==(const End&) const = default;
    };

    struct Handlers {
        std::function<void(const QString& piece)> onPiece;
        std::function<void(const End& end)> onEnd;
    };

    // Sets up a stream whose handlers run on `mainThread`'s thread; the engine keeps the feed and
    // hands the stream to the consumer. `mainThread` must outlive the feed.
    static std::pair<AnswerStream, AnswerStreamFeed> open(Scheduler& mainThread, Handlers handlers);

    AnswerStream() = default;
    AnswerStream(AnswerStream&& other) noexcept = default;
    AnswerStream& operator=(AnswerStream&& other) noexcept;
    AnswerStream(const AnswerStream&) = delete;
    AnswerStream& operator=(const AnswerStream&) = delete;
    ~AnswerStream();

    void cancel();

private:
    explicit AnswerStream(std::shared_ptr<AnswerStreamChannel> channel);

    std::shared_ptr<AnswerStreamChannel> channel_;
};

} // namespace velmo::core
