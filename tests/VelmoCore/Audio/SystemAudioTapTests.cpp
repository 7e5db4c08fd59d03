/*
 * Runs the system-audio tap against real sound servers and checks where it records from, what
 * arrives and what is left after a stop. Each test looks from two sides: the tap's own callbacks,
 * and the server's list of recording streams as seen through `client`. Tests that change the
 * default sink use a private server, so the shared one keeps its devices. Since streams come and
 * go asynchronously, the tests wait for the server's view before going on.
 */
#include "Audio/Platform/PulseSampleSpec.h"
#include "Audio/Platform/SoundServerSnapshot.h"
#include "Audio/SystemAudioTap.h"
#include "CaptureTestTools.h"
#include "PrivateSoundServer.h"
#include "Runtime/EventLoopScheduler.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo::core;
using namespace capture_test;
using velmo::test::waitUntil;

namespace {

const NamedClient client(QStringLiteral("system-audio-tap-tests-"));

// Loud frames that must arrive before played speech counts as captured; 4000 are about 83 ms at 48
// kHz.
constexpr qint64 speechFrames = 4000;

class SystemAudioTapTest : public testing::Test {
protected:
    QString speech() {
        return speechFile(dir_.path(), QStringLiteral("speech"), QStringLiteral("testing the speaker"));
    }

    QTemporaryDir dir_;
    // Belongs to the fixture, so it outlives the taps, which are locals of the tests and refer to
    // it.
    EventLoopScheduler scheduler_;
};

TEST_F(SystemAudioTapTest, SpeechIntoTheDefaultSinkArrivesFromItsMonitor) {
    const QString file = speech();
    // A monitor cannot leave out our own audio: both kinds capture the whole mix.
    for (const bool excludesOwnAudio : {true, false}) {
        SCOPED_TRACE(excludesOwnAudio);
        PulseContext context(client.options());
        const auto snapshot = SoundServerSnapshot::read(context);
        ASSERT_TRUE(snapshot && snapshot->source(QByteArray("spk.monitor")));
        // The expected format is worked out from the monitor's actual spec, so the test holds
        // whatever rate and channels the server runs with.
        const auto monitorFormat =
            PulseSampleSpec::captureFormat(snapshot->source(QByteArray("spk.monitor"))->spec);

        Tally tally;
        std::vector<std::optional<AudioCaptureError>> interruptions;
        SystemAudioTap tap(context, scheduler_, excludesOwnAudio);
        EXPECT_EQ(tap.excludesOwnAudio(), excludesOwnAudio);
        const auto started =
            tap.start([&](const AudioBuffer& buffer) { tally.add(buffer, context.isLoopThread()); },
                      [&](const auto& error) { interruptions.push_back(error); });
        ASSERT_TRUE(started) << started.error().description().toStdString();
        EXPECT_TRUE(tap.isRunning());
        // The stream must be in place before anything is played, or the speech could pass before
        // the tap hears it.
        EXPECT_TRUE(waitUntil([&] { return client.recordsFrom({}, QStringLiteral("spk.monitor")); }, 5000));

        Player player({}, QStringLiteral("spk"), file);
        EXPECT_TRUE(waitUntil([&] { return tally.loudFrames() > speechFrames; }, 15000));
        tap.stop();
        EXPECT_FALSE(tap.isRunning());

        EXPECT_TRUE(tally.allOnLoopThread());
        EXPECT_EQ(tally.format(), monitorFormat);
        // Fragments of about 100 ms, never empty.
        for (const qsizetype frames : tally.frameLengths()) {
            EXPECT_GT(frames, 0);
            // A limit of twice the usual fragment: at 48 kHz, 100 ms is 4800 frames and the limit
            // 9600.
            EXPECT_LT(frames, monitorFormat->sampleRate * 0.2);
        }
        EXPECT_TRUE(interruptions.empty());

        // Counted right after stop. Waiting until the server has dropped the stream gives a late
        // buffer time to arrive, and the count must still be the same.
        const int calls = tally.calls();
        EXPECT_TRUE(waitUntil([&] { return client.sourcesOfRecorders({}).empty(); }, 5000));
        EXPECT_EQ(tally.calls(), calls);
    }
}

TEST_F(SystemAudioTapTest, ASecondStartLeavesOneStreamAndStopLeavesNone) {
    PulseContext context(client.options());
    Tally first;
    Tally second;
    SystemAudioTap tap(context, scheduler_, true);
    // Stopping a tap that was never started must be harmless and leave it usable for the starts
    // below.
    tap.stop();
    EXPECT_FALSE(tap.isRunning());
    ASSERT_TRUE(tap.start([&](const AudioBuffer& buffer) { first.add(buffer, true); }));
    // Started again without a stop between, so this call itself has to replace the first stream
    // and its callback.
    ASSERT_TRUE(tap.start([&](const AudioBuffer& buffer) { second.add(buffer, true); }));
    EXPECT_TRUE(waitUntil([&] { return client.recordsFrom({}, QStringLiteral("spk.monitor")); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return second.calls() > 0; }, 10000));
    // Taken once the second callback is receiving. From here on the first must stay silent, even
    // while the stream is torn down.
    const int firstCalls = first.calls();
    tap.stop();
    EXPECT_TRUE(waitUntil([&] { return client.sourcesOfRecorders({}).empty(); }, 5000));
    EXPECT_EQ(first.calls(), firstCalls);
}

TEST_F(SystemAudioTapTest, WithoutAServerStartFailsToFindTheOutputDevice) {
    PulseContext context(
        client.options(QStringLiteral("unix:") + dir_.path() + QStringLiteral("/no-server")));
    SystemAudioTap tap(context, scheduler_, true);
    const auto started = tap.start([](const AudioBuffer&) {});
    ASSERT_FALSE(started);
    // The whole text is compared, so a change to the wording of either part of the message has to
    // be made here too.
    EXPECT_EQ(started.error().description(),
              QStringLiteral("Finding the output device failed: no sound server or output device was found"));
    EXPECT_FALSE(tap.isRunning());
}

TEST_F(SystemAudioTapTest, ChangingTheDefaultSinkMovesTheTapWithoutAnError) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    const QString address = server.address();
    PulseContext context(client.options(address));
    Tally tally;
    std::vector<std::optional<AudioCaptureError>> interruptions;
    SystemAudioTap tap(context, scheduler_, true);
    ASSERT_TRUE(tap.start([&](const AudioBuffer& buffer) { tally.add(buffer, true); },
                          [&](const auto& error) { interruptions.push_back(error); }));
    ASSERT_TRUE(waitUntil([&] { return client.recordsFrom(address, QStringLiteral("spk.monitor")); }, 5000));

    // A null sink needs no hardware and brings its own monitor, headphones.monitor, which stands
    // in for a newly plugged device.
    pactl(address, {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                    QStringLiteral("sink_name=headphones")});
    pactl(address, {QStringLiteral("set-default-sink"), QStringLiteral("headphones")});
    // Waits until the move is visible on the server; playing earlier could send the speech into a
    // sink nobody records yet.
    EXPECT_TRUE(
        waitUntil([&] { return client.recordsFrom(address, QStringLiteral("headphones.monitor")); }, 10000));

    // Played into the new sink only, so loud frames show that the moved stream really delivers
    // sound to the same callback.
    Player player(address, QStringLiteral("headphones"), speech());
    EXPECT_TRUE(waitUntil([&] { return tally.loudFrames() > speechFrames; }, 15000));
    EXPECT_TRUE(tap.isRunning());
    EXPECT_TRUE(interruptions.empty());
}

TEST_F(SystemAudioTapTest, ARemovedDefaultSinkMovesTheTapToTheNextDefault) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    const QString address = server.address();
    pactl(address, {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                    QStringLiteral("sink_name=headphones")});
    // Made the default before the tap starts, so the tap begins on the device that is about to
    // vanish.
    pactl(address, {QStringLiteral("set-default-sink"), QStringLiteral("headphones")});
    PulseContext context(client.options(address));
    std::vector<std::optional<AudioCaptureError>> interruptions;
    SystemAudioTap tap(context, scheduler_, true);
    ASSERT_TRUE(
        tap.start([](const AudioBuffer&) {}, [&](const auto& error) { interruptions.push_back(error); }));
    ASSERT_TRUE(
        waitUntil([&] { return client.recordsFrom(address, QStringLiteral("headphones.monitor")); }, 5000));

    // unload-module takes an index, which the server assigned on loading, so it is looked up by
    // module name and argument.
    const auto headphones =
        moduleIndex(address, QStringLiteral("module-null-sink"), QStringLiteral("sink_name=headphones"));
    ASSERT_TRUE(headphones);
    pactl(address, {QStringLiteral("unload-module"), QString::number(*headphones)});
    EXPECT_TRUE(waitUntil(
        [&] {
            // Both conditions are needed: one recorder alone could be the old stream, and a
            // vanished monitor alone could mean that the tap has stopped. Which sink becomes the
            // next default is left to the server.
            const auto sources = client.sourcesOfRecorders(address);
            return !sourceIndex(address, QStringLiteral("headphones.monitor")) && sources.size() == 1;
        },
        10000));
    EXPECT_TRUE(interruptions.empty());
}

} // namespace
