#pragma once

#include "AI/AnswerStream.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace velmo::core {

class Scheduler;

// What an AnswerStream and its feed share. Pieces and the end travel to the main thread as posted
// actions, in order; the scheduler's queue is the stream's buffer. Handlers are touched only on the
// main thread; the cancel flag is read from any thread.
class AnswerStreamChannel : public std::enable_shared_from_this<AnswerStreamChannel> {
public:
    AnswerStreamChannel(Scheduler& mainThread, AnswerStream::Handlers handlers);

    // Feed side, any one thread at a time.
    void send(const QString& piece);
    // The first end counts; later ones are ignored.
    void end(AnswerStream::End end);
    bool hasEnded() const;
    bool isCancelled() const { return cancelled_.load(); }
    void setCancelHandler(std::function<void()> stop);

    // Consumer side, main thread.
    void cancel();

private:
    void deliverPiece(const QString& piece);
    void deliverEnd(const AnswerStream::End& end);

    Scheduler& mainThread_;
    AnswerStream::Handlers handlers_;
    // Main thread only: the end has reached the consumer.
    bool delivered_ = false;
    std::atomic<bool> cancelled_ = false;
    mutable std::mutex mutex_;
    bool ended_ = false;
    std::function<void()> cancelHandler_;
};

} // namespace velmo::core
