/*
 * Checks how AnswerEngine::answer() folds a stream of pieces into one result. The test engine
 * opens a real stream and keeps its feed, so a test calls answer(), writes pieces and an end by
 * hand, and then runs the virtual clock to let the callbacks through. The outcomes are the joined
 * text, the stream's end as an error, or silence after a cancel.
 */
#include "AI/AnswerEngine.h"
#include "AI/AnswerStreamFeed.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using velmo::core::AnswerEngine;
using velmo::core::AnswerEngineError;
using velmo::core::AnswerRequest;
using velmo::core::AnswerStream;
using velmo::core::AnswerStreamFeed;
using velmo::core::EngineAvailability;
using velmo::core::Expected;
using velmo::core::Timer;
using velmo::test::VirtualTime;

namespace {

// An engine whose stream the test writes by hand.
class HandFedEngine final : public AnswerEngine {
public:
    // Keeps a reference, so the clock has to be declared before the engine and outlive it.
    explicit HandFedEngine(VirtualTime& time) : time_(time) {}

    QString name() const override { return QStringLiteral("Hand-fed"); }
    int contextTokenLimit() const override { return 4096; }
    bool acceptsImages() const override { return false; }
    Timer availability(std::function<void(EngineAvailability)> done) override {
        // Answers through a zero-length timer and not inside the call, so the callback waits for
        // the clock to run.
        return time_.singleShot(0, [done] { done(EngineAvailability::ready()); });
    }
    AnswerStream streamAnswer(const AnswerRequest&, AnswerStream::Handlers handlers) override {
        auto [stream, feed] = AnswerStream::open(time_, std::move(handlers));
        // Replaces the feed of an earlier call, so feed() reaches the latest stream.
        feed_.emplace(std::move(feed));
        // A structured binding is not moved implicitly on return, so the move has to be written
        // out.
        return std::move(stream);
    }

    // Valid only once answer() has led to streamAnswer(); before that the optional is empty.
    AnswerStreamFeed& feed() { return *feed_; }

private:
    VirtualTime& time_;
    std::optional<AnswerStreamFeed> feed_;
};

using Result = std::optional<Expected<QString, AnswerStream::End>>;

TEST(AnswerEngine, AnswerJoinsThePiecesOfACompleteReply) {
    VirtualTime time;
    HandFedEngine engine(time);
    Result result;
    auto handle = engine.answer({}, [&](Expected<QString, AnswerStream::End> r) { result = std::move(r); });
    engine.feed().send("Hello");
    engine.feed().send(" world");
    engine.feed().finish();
    time.runPending();
    ASSERT_TRUE(result && result->hasValue());
    EXPECT_EQ(result->value(), "Hello world");
}

// A stream that finishes without a piece is a success with empty text, not an error.
TEST(AnswerEngine, AnswerOfAnEmptyStreamIsEmptyText) {
    VirtualTime time;
    HandFedEngine engine(time);
    Result result;
    auto handle = engine.answer({}, [&](Expected<QString, AnswerStream::End> r) { result = std::move(r); });
    engine.feed().finish();
    time.runPending();
    ASSERT_TRUE(result && result->hasValue());
    EXPECT_EQ(result->value(), "");
}

// The piece sent first must not leak out as a short answer: both ends have to arrive as the error,
// unchanged.
TEST(AnswerEngine, AnswerReportsAFailureOrAnEngineSideCancellationInsteadOfPartialText) {
    const std::vector<AnswerStream::End> ends = {
        AnswerStream::End::failed(AnswerEngineError::contextTooLarge()), AnswerStream::End::cancelled()};
    for (const auto& end : ends) {
        VirtualTime time;
        HandFedEngine engine(time);
        Result result;
        auto handle =
            engine.answer({}, [&](Expected<QString, AnswerStream::End> r) { result = std::move(r); });
        engine.feed().send("Half an ans");
        if (end.kind == AnswerStream::End::Kind::failed) {
            engine.feed().fail(*end.error);
        } else {
            engine.feed().finishCancelled();
        }
        time.runPending();
        // Tells "reported an error" from "reported nothing", which the next check alone could not
        // do on an empty optional.
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->hasValue());
        EXPECT_EQ(result->error(), end);
    }
}

TEST(AnswerEngine, ACancelledAnswerReportsNothing) {
    VirtualTime time;
    HandFedEngine engine(time);
    bool called = false;
    auto handle = engine.answer({}, [&](Expected<QString, AnswerStream::End>) { called = true; });
    engine.feed().send("Hello");
    handle.cancel();
    engine.feed().finish();
    time.runPending();
    EXPECT_FALSE(called);
    // The cancel also has to pass through answer() to the engine's feed, so that the engine can
    // stop working.
    EXPECT_TRUE(engine.feed().isCancelled());
}

} // namespace
