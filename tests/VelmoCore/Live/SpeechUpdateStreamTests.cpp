/*
 * Checks how speech updates travel from a sending thread to a handler on the main thread. A feed
 * taken from the stream queues updates, and the handler sees them when the virtual clock runs its
 * pending work or the stream is drained. Finishing closes the queue to later sends, and a feed may
 * outlive its stream.
 */
#include "Live/SpeechUpdateStream.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

using namespace velmo::core;
using velmo::test::VirtualTime;

namespace {

TEST(SpeechUpdateStream, DeliversEveryPairInSendingOrderOnTheMainThread) {
    VirtualTime time;
    QStringList seen;
    SpeechUpdateStream stream(time, [&](const SpeechUpdate& update, Speaker speaker, const CaptureRun& run) {
        seen.append(name(speaker) + QLatin1Char(':') + update.text);
        // The run is derived from the text, so a mismatched pair shows up: update 7 must carry run
        // 1 and time 107.
        EXPECT_EQ(run, (CaptureRun{std::uint64_t(update.text.toInt() % 3), 100.0 + update.text.toInt()}));
    });
    const auto feed = stream.feed();
    std::thread worker([feed] {
        for (int i = 0; i < 500; ++i) {
            feed.send({QString::number(i), false, 0, 0}, i % 2 ? Speaker::me : Speaker::them,
                      CaptureRun{std::uint64_t(i % 3), 100.0 + i});
        }
    });
    worker.join();
    // The worker has sent everything, yet nothing may arrive before the main thread's turn.
    EXPECT_TRUE(seen.isEmpty());
    time.runPending();
    ASSERT_EQ(seen.size(), 500);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(seen.at(i), QString(i % 2 ? "me:" : "them:") + QString::number(i));
    }
}

TEST(SpeechUpdateStream, FinishKeepsWhatWasSentAndDropsTheRest) {
    VirtualTime time;
    QStringList seen;
    auto stream = std::make_unique<SpeechUpdateStream>(
        time, [&](const SpeechUpdate& update, Speaker, const CaptureRun&) { seen.append(update.text); });
    const auto feed = stream->feed();
    feed.send({QStringLiteral("before"), true, 0, 1}, Speaker::me, {});
    stream->finish();
    feed.send({QStringLiteral("after"), true, 0, 1}, Speaker::me, {});
    // Delivers what was queued before finish without waiting for the clock.
    stream->drain();
    EXPECT_EQ(seen, QStringList{"before"});
    stream.reset();
    feed.send({QStringLiteral("gone"), true, 0, 1}, Speaker::me, {});
    time.runPending();
    EXPECT_EQ(seen, QStringList{"before"});
}

} // namespace
