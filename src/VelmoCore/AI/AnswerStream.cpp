/*
 * Creates and ends the consumer's side of a stream. open() gives the handle and the feed one
 * shared channel, and cancelling, replacing or destroying the handle cancels that channel.
 */
#include "AI/AnswerStream.h"

#include "AI/AnswerStreamChannel.h"
#include "AI/AnswerStreamFeed.h"

namespace velmo::core {

std::pair<AnswerStream, AnswerStreamFeed> AnswerStream::open(Scheduler& mainThread, Handlers handlers) {
    auto channel = std::make_shared<AnswerStreamChannel>(mainThread, std::move(handlers));
    return {AnswerStream(channel), AnswerStreamFeed(channel)};
}

AnswerStream::AnswerStream(std::shared_ptr<AnswerStreamChannel> channel) : channel_(std::move(channel)) {}

AnswerStream& AnswerStream::operator=(AnswerStream&& other) noexcept {
    if (this != &other) {
        // The old stream must end before its channel is replaced, or its handlers could go on
        // running.
        cancel();
        channel_ = std::move(other.channel_);
    }
    return *this;
}

AnswerStream::~AnswerStream() {
    cancel();
}

void AnswerStream::cancel() {
    if (channel_) {
        channel_->cancel();
        channel_.reset();
    }
}

} // namespace velmo::core
