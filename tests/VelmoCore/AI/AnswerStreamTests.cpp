/*
 * Pins down the contract between an AnswerStream, held by the consumer, and its AnswerStreamFeed,
 * held by the producer. Pieces and the end are queued by the feed, possibly from another thread,
 * and reach the handlers when the main thread runs the virtual clock. Cancelling or dropping the
 * stream silences the handlers and runs the producer's stop callback, while dropping the feed ends
 * the stream. Several tests differ only in the order of cancel, end and onCancel().
 */
#include "AI/AnswerStream.h"
#include "AI/AnswerStreamFeed.h"
#include "support/EventLoopWait.h"
#include "support/VirtualTime.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

using velmo::core::AnswerEngineError;
using velmo::core::AnswerStream;
using velmo::core::AnswerStreamFeed;
using velmo::test::VirtualTime;

namespace {

// Its handlers capture this, so a recorder has to stay in place and outlive the stream it records.
struct Recorder {
    QStringList pieces;
    std::vector<AnswerStream::End> ends;
    std::vector<std::thread::id> threads;

    AnswerStream::Handlers handlers() {
        return {[this](const QString& piece) {
                    pieces << piece;
                    threads.push_back(std::this_thread::get_id());
                },
                [this](const AnswerStream::End& end) {
                    ends.push_back(end);
                    threads.push_back(std::this_thread::get_id());
                }};
    }
};

TEST(AnswerStream, DeliversPiecesInOrderOnTheMainThreadThenEndsOnce) {
    VirtualTime time;
    Recorder recorder;
    auto [stream, feed] = AnswerStream::open(time, recorder.handlers());
    // The feed moves into the thread, so it is also destroyed there; the explicit end before that
    // is the one that must count.
    std::thread producer([feed = std::move(feed)]() mutable {
        for (int i = 0; i < 500; ++i) {
            feed.send(QString::number(i));
        }
        // The first end wins: the piece and the finish() after it are dropped, so exactly one end
        // is recorded.
        feed.fail(AnswerEngineError::emptyResponse());
        feed.send("after the end");
        feed.finish();
    });
    // Joining first means all 500 pieces have been sent, so the empty list shows that they are
    // queued and not merely late.
    producer.join();
    EXPECT_TRUE(recorder.pieces.isEmpty()) << "nothing runs before the main thread turns";
    time.runPending();
    ASSERT_EQ(recorder.pieces.size(), 500);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(recorder.pieces[i], QString::number(i));
    }
    EXPECT_EQ(recorder.ends, (std::vector{AnswerStream::End::failed(AnswerEngineError::emptyResponse())}));
    // Holds an entry for each piece and one for the end, so the end handler's thread is checked as
    // well.
    for (const auto& thread : recorder.threads) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
}

TEST(AnswerStream, CancellingOrDroppingTheHandleSilencesItAndStopsTheWork) {
    // Both ways of letting go must behave alike, so the same checks run for each.
    for (const bool drop : {false, true}) {
        VirtualTime time;
        Recorder recorder;
        auto opened = AnswerStream::open(time, recorder.handlers());
        auto stream = std::make_unique<AnswerStream>(std::move(opened.first));
        AnswerStreamFeed feed = std::move(opened.second);
        int stops = 0;
        feed.onCancel([&] { ++stops; });
        // Already queued at the time of the cancel, and still must not be delivered.
        feed.send("queued before the cancel");
        if (drop) {
            stream.reset();
        } else {
            stream->cancel();
            // A second cancel must not run the stop callback again; stops stays at 1.
            stream->cancel();
        }
        EXPECT_TRUE(feed.isCancelled());
        EXPECT_EQ(stops, 1);
        feed.send("after");
        feed.finish();
        time.runPending();
        EXPECT_TRUE(recorder.pieces.isEmpty());
        EXPECT_TRUE(recorder.ends.empty());
        int lateStops = 0;
        // The stream is cancelled, but finish() came before this registration, so there is no work
        // left to stop. Without that finish() the callback would run at once, as the next test
        // shows.
        feed.onCancel([&] { ++lateStops; });
        EXPECT_EQ(lateStops, 0) << "the work had already ended";
    }
}

// Covers a producer that registers its stop too late: the cancel is remembered, so work started in
// between does not run on unnoticed.
TEST(AnswerStream, AStopAskedForAfterTheCancelRunsAtOnce) {
    VirtualTime time;
    Recorder recorder;
    auto [stream, feed] = AnswerStream::open(time, recorder.handlers());
    stream.cancel();
    int stops = 0;
    feed.onCancel([&] { ++stops; });
    EXPECT_EQ(stops, 1);
}

TEST(AnswerStream, AHandlerMayCancelItsOwnStream) {
    VirtualTime time;
    QStringList pieces;
    // Declared before the stream is opened, because the piece handler captures it by reference in
    // order to replace it.
    AnswerStream stream;
    auto opened = AnswerStream::open(time, {[&](const QString& piece) {
                                                pieces << piece;
                                                // Destroys the running stream from inside its own
                                                // handler. The call has to survive that, and "two"
                                                // and the end, both already queued, must be
                                                // discarded.
                                                stream = AnswerStream();
                                            },
                                            [&](const AnswerStream::End&) { pieces << "end"; }});
    stream = std::move(opened.first);
    opened.second.send("one");
    opened.second.send("two");
    opened.second.finish();
    time.runPending();
    EXPECT_EQ(pieces, QStringList{"one"});
}

TEST(AnswerStream, AFeedDroppedWithoutAnEndEndsTheStreamAsCancelled) {
    VirtualTime time;
    Recorder recorder;
    AnswerStream stream;
    {
        // The pair lives only in this block; the stream has been moved out, so leaving the block
        // drops just the feed.
        auto opened = AnswerStream::open(time, recorder.handlers());
        stream = std::move(opened.first);
        opened.second.send("partial");
    }
    time.runPending();
    EXPECT_EQ(recorder.pieces, QStringList{"partial"});
    // The consumer still gets an end, after the piece sent earlier, and does not wait forever for
    // a lost producer.
    EXPECT_EQ(recorder.ends, (std::vector{AnswerStream::End::cancelled()}));
}

TEST(AnswerStream, AnEndedStreamNoLongerAsksTheEngineToStop) {
    VirtualTime time;
    Recorder recorder;
    auto [stream, feed] = AnswerStream::open(time, recorder.handlers());
    int stops = 0;
    feed.onCancel([&] { ++stops; });
    feed.finish();
    // finish() has settled the producer's side although its end is still queued. The cancel
    // therefore skips the stop callback but still keeps that end from the handler.
    stream.cancel();
    time.runPending();
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(recorder.ends.empty()) << "cancelled before the end reached the main thread";
}

} // namespace
