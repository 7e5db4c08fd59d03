/*
 * Carries speech updates from the sending threads to one consumer on the main thread, in the order
 * they were queued. Feed::send queues an update under the lock and posts a delivery turn; the
 * turn, or drain, empties the queue. Feeds hold the channel weakly, so sending after the stream is
 * gone does nothing.
 */
#include "Live/SpeechUpdateStream.h"

#include "Runtime/Scheduler.h"

namespace velmo::core {

struct SpeechUpdateStream::Channel {
    Scheduler* mainThread = nullptr;
    // Touched on the main thread only.
    Consumer consumer;
    // Guards pending and finished, which sending threads and the main thread share.
    std::mutex lock;
    std::deque<std::tuple<SpeechUpdate, Speaker, CaptureRun>> pending;
    bool finished = false;

    // Takes one update at a time and releases the lock before calling the consumer, so senders are
    // not blocked while it works.
    static void deliver(const std::shared_ptr<Channel>& channel) {
        for (;;) {
            if (!channel->consumer) {
                return;
            }
            std::tuple<SpeechUpdate, Speaker, CaptureRun> next;
            {
                std::lock_guard guard(channel->lock);
                if (channel->pending.empty()) {
                    return;
                }
                next = std::move(channel->pending.front());
                channel->pending.pop_front();
            }
            std::apply(channel->consumer, next);
        }
    }
};

void SpeechUpdateStream::Feed::send(const SpeechUpdate& update, Speaker speaker,
                                    const CaptureRun& run) const {
    auto channel = channel_.lock();
    if (!channel) {
        return;
    }
    {
        std::lock_guard guard(channel->lock);
        if (channel->finished) {
            return;
        }
        channel->pending.emplace_back(update, speaker, run);
    }
    // One delivery turn per send keeps the order: each turn takes what is waiting.
    channel->mainThread->post([weak = std::weak_ptr<Channel>(channel)] {
        if (auto held = weak.lock()) {
            Channel::deliver(held);
        }
    });
}

SpeechUpdateStream::SpeechUpdateStream(Scheduler& mainThread, Consumer consumer)
    : channel_(std::make_shared<Channel>()) {
    channel_->mainThread = &mainThread;
    channel_->consumer = std::move(consumer);
}

SpeechUpdateStream::~SpeechUpdateStream() {
    channel_->consumer = nullptr;
    std::lock_guard guard(channel_->lock);
    channel_->finished = true;
    channel_->pending.clear();
}

// Refuses new updates but keeps those already queued, so calling drain afterwards hands over
// everything accepted.
void SpeechUpdateStream::finish() {
    std::lock_guard guard(channel_->lock);
    channel_->finished = true;
}

// Main thread only, as it calls the consumer directly instead of waiting for the posted turns.
void SpeechUpdateStream::drain() {
    Channel::deliver(channel_);
}

} // namespace velmo::core
