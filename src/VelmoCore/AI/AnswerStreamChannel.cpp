/*
 * Moves pieces and the end from the engine to the consumer by posting them to the main thread. A
 * cancel is checked when something is posted and again when it is delivered, so what is already
 * queued comes to nothing. Each posted action holds the channel, which therefore outlives the
 * handle and the feed if need be.
 */
#include "AI/AnswerStreamChannel.h"

#include "Runtime/Scheduler.h"

namespace velmo::core {

AnswerStreamChannel::AnswerStreamChannel(Scheduler& mainThread, AnswerStream::Handlers handlers)
    : mainThread_(mainThread), handlers_(std::move(handlers)) {}

void AnswerStreamChannel::send(const QString& piece) {
    if (isCancelled() || hasEnded()) {
        return;
    }
    mainThread_.post([self = shared_from_this(), piece] { self->deliverPiece(piece); });
}

void AnswerStreamChannel::end(AnswerStream::End end) {
    std::function<void()> released;
    {
        std::lock_guard lock(mutex_);
        if (ended_) {
            return;
        }
        ended_ = true;
        // Moved out so that a later cancel cannot find it, and so that its captures are destroyed
        // after the lock is released.
        released = std::move(cancelHandler_);
    }
    if (!isCancelled()) {
        mainThread_.post([self = shared_from_this(), end = std::move(end)] { self->deliverEnd(end); });
    }
}

bool AnswerStreamChannel::hasEnded() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

void AnswerStreamChannel::setCancelHandler(std::function<void()> stop) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) {
            return;
        }
        // cancel() sets its flag before it takes this lock, so either the flag is seen here and
        // `stop` runs below, or cancel() finds the stored handler.
        if (!isCancelled()) {
            cancelHandler_ = std::move(stop);
            return;
        }
    }
    stop();
}

void AnswerStreamChannel::cancel() {
    if (delivered_ || cancelled_.exchange(true)) {
        return;
    }
    handlers_ = {};
    std::function<void()> stop;
    {
        std::lock_guard lock(mutex_);
        stop = std::move(cancelHandler_);
    }
    if (stop) {
        stop();
    }
}

void AnswerStreamChannel::deliverPiece(const QString& piece) {
    if (isCancelled() || !handlers_.onPiece) {
        return;
    }
    // A copy, so that the handler may cancel (and so clear the handlers) while it runs.
    const auto onPiece = handlers_.onPiece;
    onPiece(piece);
}

void AnswerStreamChannel::deliverEnd(const AnswerStream::End& end) {
    if (isCancelled()) {
        return;
    }
    // The state is settled before the call, so that a cancel from inside onEnd does nothing.
    auto onEnd = std::move(handlers_.onEnd);
    handlers_ = {};
    delivered_ = true;
    if (onEnd) {
        onEnd(end);
    }
}

} // namespace velmo::core
