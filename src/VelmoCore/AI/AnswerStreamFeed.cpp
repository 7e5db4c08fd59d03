/*
 * Forwards the engine's pieces and its end to the shared channel. finish(), fail(),
 * finishCancelled(), move assignment and the destructor all meet in end(), and the channel keeps
 * only the first end it gets.
 */
#include "AI/AnswerStreamFeed.h"

#include "AI/AnswerStreamChannel.h"

namespace velmo::core {

AnswerStreamFeed::AnswerStreamFeed(std::shared_ptr<AnswerStreamChannel> channel)
    : channel_(std::move(channel)) {}

AnswerStreamFeed& AnswerStreamFeed::operator=(AnswerStreamFeed&& other) noexcept {
    if (this != &other) {
        // Ends the stream held so far, whose consumer might otherwise never get its onEnd.
        end(AnswerStream::End::cancelled());
        channel_ = std::move(other.channel_);
    }
    return *this;
}

AnswerStreamFeed::~AnswerStreamFeed() {
    end(AnswerStream::End::cancelled());
}

void AnswerStreamFeed::send(const QString& piece) {
    if (channel_) {
        channel_->send(piece);
    }
}

void AnswerStreamFeed::finish() {
    end(AnswerStream::End::completed());
}

void AnswerStreamFeed::fail(AnswerEngineError error) {
    end(AnswerStream::End::failed(std::move(error)));
}

void AnswerStreamFeed::finishCancelled() {
    end(AnswerStream::End::cancelled());
}

bool AnswerStreamFeed::isCancelled() const {
    // A feed that was moved from has no channel and reports cancelled.
    return !channel_ || channel_->isCancelled();
}

void AnswerStreamFeed::onCancel(std::function<void()> stop) {
    if (channel_) {
        channel_->setCancelHandler(std::move(stop));
    }
}

void AnswerStreamFeed::end(AnswerStream::End end) {
    if (channel_) {
        channel_->end(std::move(end));
    }
}

} // namespace velmo::core
