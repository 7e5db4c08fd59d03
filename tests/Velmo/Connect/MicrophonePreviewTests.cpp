/*
 * Drives the microphone preview with scripted captures and checks what its level, error and
 * running state show. In the fixture tests time is virtual and buffers are delivered on the test's
 * own thread, but a reading reaches level() only through a queued call, so these tests drain the
 * event loop before they look. The last test uses the system clock and a capture with its own
 * thread to check stopping and destruction while buffers keep coming.
 */
#include "FakeMicrophones.h"
#include "Screens/Connect/MicrophonePreview.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <Runtime/SystemClock.h>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

class MicrophonePreviewTest : public testing::Test {
protected:
    // Runs every queued call already posted.
    static void drain() { QCoreApplication::processEvents(); }

    VirtualTime time;
    FakeMicrophones microphones;
    // Declared last so that it is destroyed first: a capture still running then stops in its
    // destructor, which writes to microphones.
    app::MicrophonePreview preview{microphones, time};
};

TEST_F(MicrophonePreviewTest, LevelsArriveOnTheMainThreadAtMostThirtyTimesASecond) {
    preview.start(QString());
    ASSERT_TRUE(preview.isRunning());
    microphones.deliver(0.25f);
    // Handed over by a queued call, not within the audio thread's call.
    EXPECT_EQ(preview.level(), 0.0f);
    drain();
    EXPECT_EQ(preview.level(), 0.25f);

    // Within the same thirtieth of a second further buffers are left out.
    microphones.deliver(0.5f);
    drain();
    EXPECT_EQ(preview.level(), 0.25f);
    // The earlier 0.5 was dropped, not kept for later, so the same level has to be delivered again
    // once the interval has passed.
    time.advance(app::MicrophonePreview::levelInterval);
    microphones.deliver(0.5f);
    drain();
    EXPECT_EQ(preview.level(), 0.5f);
}

TEST_F(MicrophonePreviewTest, ReadingsOnTheirWayWhenStoppedOrRestartedAreDropped) {
    int changes = 0;
    QObject::connect(&preview, &app::MicrophonePreview::levelChanged, [&] { ++changes; });
    preview.start(QString());
    microphones.deliver(0.4f);
    preview.stop();
    // Counted after stop(), which may itself signal the return to 0; only signals from the queued
    // 0.4 would raise the count further.
    const int atStop = changes;
    drain();
    EXPECT_EQ(preview.level(), 0.0f);
    EXPECT_EQ(changes, atStop);
    EXPECT_EQ(microphones.running, 0);

    // A reading of the previous capture does not count for the next one.
    time.advance(1);
    preview.start(QString());
    microphones.deliver(0.3f);
    preview.start(QStringLiteral("usb"));
    drain();
    EXPECT_EQ(preview.level(), 0.0f);
    EXPECT_EQ(microphones.running, 1);
    time.advance(1);
    microphones.deliver(0.6f);
    drain();
    EXPECT_EQ(preview.level(), 0.6f);
}

TEST_F(MicrophonePreviewTest, TheEmptyUIDOpensTheDefaultInput) {
    preview.start(QString());
    preview.start(QStringLiteral("alsa_input.usb"));
    ASSERT_EQ(microphones.opened.size(), 2u);
    EXPECT_EQ(microphones.opened[0], std::nullopt);
    EXPECT_EQ(microphones.opened[1], QStringLiteral("alsa_input.usb"));
    // The first capture was stopped before the second was opened.
    EXPECT_EQ(microphones.running, 1);
}

TEST_F(MicrophonePreviewTest, AFailedStartIsKeptAsTextAndClearedByTheNextStart) {
    int errorChanges = 0;
    QObject::connect(&preview, &app::MicrophonePreview::errorChanged, [&] { ++errorChanges; });
    // The capture is still made, but its start() returns this error before it counts itself as
    // running.
    microphones.failure = core::AudioCaptureError{QStringLiteral("Opening the microphone"), -2};
    preview.start(QStringLiteral("gone"));
    EXPECT_FALSE(preview.isRunning());
    EXPECT_EQ(preview.error(), microphones.failure->description());
    EXPECT_EQ(preview.level(), 0.0f);
    EXPECT_EQ(errorChanges, 1);

    microphones.failure.reset();
    preview.start(QString());
    EXPECT_TRUE(preview.isRunning());
    EXPECT_EQ(preview.error(), std::nullopt);
    EXPECT_EQ(errorChanges, 2);
    preview.stop();
    preview.stop();
    EXPECT_FALSE(preview.isRunning());
}

TEST(MicrophonePreviewThreadTest, NoLevelArrivesAfterStopReturnsThoughBuffersKeepComing) {
    FakeMicrophones microphones;
    microphones.worker = true;
    auto preview = std::make_unique<app::MicrophonePreview>(microphones, core::SystemClock::shared());
    for (int round = 0; round < 5; ++round) {
        preview->start(QString());
        // The level was 0 at the end of the previous round, so 0.5 here must come from the capture
        // just started.
        ASSERT_TRUE(waitUntil([&] { return preview->level() == 0.5f; }, 5000));
        int late = 0;
        const auto connection =
            QObject::connect(preview.get(), &app::MicrophonePreview::levelChanged, [&] { ++late; });
        preview->stop();
        // Forgets changes signalled up to the return of stop(); only later ones break the promise.
        late = 0;
        QCoreApplication::processEvents();
        EXPECT_EQ(late, 0);
        EXPECT_EQ(preview->level(), 0.0f);
        QObject::disconnect(connection);
    }
    // Gone while readings are posted: the queued calls die with it.
    preview->start(QString());
    ASSERT_TRUE(waitUntil([&] { return preview->level() == 0.5f; }, 5000));
    preview.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(microphones.running, 0);
}

} // namespace
} // namespace velmo::test
