/*
 * An answer engine that produces no text itself. Each request opens a stream on the given
 * scheduler, returns the stream to the caller and queues its feed, so whoever holds the engine
 * decides when pieces arrive and when the answer ends.
 */
#pragma once

#include <AI/AnswerEngine.h>
#include <AI/AnswerStreamFeed.h>
#include <Runtime/Scheduler.h>
#include <deque>

namespace velmo::bench {

// Ready at once; keeps the feeds of its streams, so a benchmark writes the pieces itself.
class FeedingEngine final : public core::AnswerEngine {
public:
    explicit FeedingEngine(core::Scheduler& mainThread) : mainThread_(mainThread) {}

    QString name() const override { return QStringLiteral("Benchmark engine"); }
    int contextTokenLimit() const override { return 32000; }
    bool acceptsImages() const override { return false; }
    core::Timer availability(std::function<void(core::EngineAvailability)> done) override {
        return mainThread_.singleShot(0,
                                      [done = std::move(done)] { done(core::EngineAvailability::ready()); });
    }
    core::AnswerStream streamAnswer(const core::AnswerRequest&,
                                    core::AnswerStream::Handlers handlers) override {
        auto [stream, feed] = core::AnswerStream::open(mainThread_, std::move(handlers));
        feeds.push_back(std::move(feed));
        return std::move(stream);
    }

    // Newest last; nothing here removes entries, and appending to a deque leaves references to
    // earlier feeds valid.
    std::deque<core::AnswerStreamFeed> feeds;

private:
    // Held by reference, so the scheduler has to outlive the engine.
    core::Scheduler& mainThread_;
};

} // namespace velmo::bench
