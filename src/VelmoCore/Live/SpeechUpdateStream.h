#pragma once

#include "Live/CaptureRun.h"
#include "Models/Speaker.h"
#include "Speech/SpeechUpdate.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>

namespace velmo::core {

class Scheduler;

// The unbounded stream through which both recognisers hand their results to the live session,
// each with its speaker and the capture run that produced it. Feeds send from any thread; the
// consumer runs on the main thread, one update at a time, in the order they were sent. Nothing is
// dropped until the stream is finished; sends after that, or after the stream is gone, are lost.
class SpeechUpdateStream {
public:
    using Consumer = std::function<void(const SpeechUpdate& update, Speaker speaker, const CaptureRun& run)>;

private:
    struct Channel;

public:
    // The sending end; copies feed the same stream.
    class Feed {
    public:
        void send(const SpeechUpdate& update, Speaker speaker, const CaptureRun& run) const;

    private:
        friend class SpeechUpdateStream;
        explicit Feed(std::weak_ptr<Channel> channel) : channel_(std::move(channel)) {}
        std::weak_ptr<Channel> channel_;
    };

    // The scheduler outlives the stream.
    SpeechUpdateStream(Scheduler& mainThread, Consumer consumer);
    ~SpeechUpdateStream();
    SpeechUpdateStream(const SpeechUpdateStream&) = delete;
    SpeechUpdateStream& operator=(const SpeechUpdateStream&) = delete;

    Feed feed() const { return Feed(channel_); }
    // Accepts nothing more; what was sent before is still delivered.
    void finish();
    // Delivers, now, every update sent and not yet consumed.
    void drain();

private:
    std::shared_ptr<Channel> channel_;
};

} // namespace velmo::core
