/*
 * Runs MicrophoneCapture against real sound servers and checks both sides: what the handler
 * receives, through a Tally, and which record streams the server lists for this client. Tests that
 * only open and close streams use the shared server; those that unload modules, change the default
 * source or stop the server start a private one. Sound gets in by playing speech into "micsink",
 * which the source "mic" picks up. As server and streams work asynchronously, states are awaited
 * with waitUntil rather than checked at once.
 */
#include "Audio/MicrophoneCapture.h"
#include "Audio/Platform/PulseSampleSpec.h"
#include "Audio/Platform/SoundServerSnapshot.h"
#include "CaptureTestTools.h"
#include "PrivateSoundServer.h"
#include "Runtime/EventLoopScheduler.h"
#include "support/EventLoopWait.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace velmo::core;
using namespace capture_test;
using velmo::test::VirtualTime;
using velmo::test::waitUntil;

namespace {

// One name for the whole process: a stream still open from an earlier test or round would be
// counted in the next, so streams must be gone before the name is used again.
const NamedClient client(QStringLiteral("microphone-capture-tests-"));

// Speech of about 1.5 s holds well over this many loud frames at 44.1 kHz.
constexpr qint64 speechFrames = 4000;

class MicrophoneCaptureTest : public testing::Test {
protected:
    // The file lies in the fixture's temporary directory and goes away with it, so players must
    // not outlive the test.
    QString speech() {
        return speechFile(dir_.path(), QStringLiteral("speech"), QStringLiteral("testing the microphone"));
    }

    QTemporaryDir dir_;
    EventLoopScheduler scheduler_;
};

TEST_F(MicrophoneCaptureTest, SpeechIntoTheMicrophoneArrivesInTheSourcesOwnFormat) {
    // No device, the device by name, and a name that does not exist: all three must end up
    // recording from "mic".
    const std::optional<QString> uids[] = {std::nullopt, QStringLiteral("mic"),
                                           QStringLiteral("no-such-device")};
    const QString file = speech();
    for (const auto& uid : uids) {
        SCOPED_TRACE(uid.value_or(QStringLiteral("(default)")).toStdString());
        PulseContext context(client.options());
        const auto snapshot = SoundServerSnapshot::read(context);
        ASSERT_TRUE(snapshot && snapshot->source(QByteArray("mic")));
        // Read from the server before the capture starts, so the expected format does not come
        // from the capture under test.
        const auto micFormat = PulseSampleSpec::captureFormat(snapshot->source(QByteArray("mic"))->spec);

        // Declared before the capture, and so destroyed after it: the handlers hold references to
        // both. The same order matters in the tests below.
        Tally tally;
        std::vector<std::optional<AudioCaptureError>> interruptions;
        MicrophoneCapture capture(context, scheduler_);
        const auto started = capture.start(
            {uid, false}, [&](const AudioBuffer& buffer) { tally.add(buffer, context.isLoopThread()); },
            [&](const auto& error) { interruptions.push_back(error); });
        ASSERT_TRUE(started) << started.error().description().toStdString();
        EXPECT_TRUE(capture.isRunning());
        // The player starts only once the server lists the stream, or the start of the speech
        // could be missed.
        EXPECT_TRUE(waitUntil([&] { return client.recordsFrom({}, QStringLiteral("mic")); }, 5000));

        Player player({}, QStringLiteral("micsink"), file);
        // 4000 loud frames are about 90 ms at 44.1 kHz, so this passes early in the speech and
        // leaves the player running while stop is tested.
        EXPECT_TRUE(waitUntil([&] { return tally.loudFrames() > speechFrames; }, 15000));
        capture.stop();
        EXPECT_FALSE(capture.isRunning());

        EXPECT_TRUE(tally.allOnLoopThread());
        EXPECT_EQ(tally.format(), micFormat);
        const auto lengths = tally.frameLengths();
        EXPECT_TRUE(std::all_of(lengths.begin(), lengths.end(),
                                [](qsizetype n) { return n == MicrophoneCapture::bufferFrames; }));
        EXPECT_TRUE(interruptions.empty());

        // Nothing arrives once stop has returned, though the speech may still be playing.
        const int calls = tally.calls();
        // Waiting for the server to drop the stream gives a late buffer time to show up before the
        // counts are compared. It also clears the name for the next round.
        EXPECT_TRUE(waitUntil([&] { return client.sourcesOfRecorders({}).empty(); }, 5000));
        EXPECT_EQ(tally.calls(), calls);
    }
}

TEST_F(MicrophoneCaptureTest, StopAndRestartLeaveOneStreamAtMost) {
    PulseContext context(client.options());
    Tally first;
    Tally second;
    MicrophoneCapture capture(context, scheduler_);
    // Stopping a capture that was never started must do no harm.
    capture.stop();
    EXPECT_FALSE(capture.isRunning());

    ASSERT_TRUE(capture.start({}, [&](const AudioBuffer& buffer) { first.add(buffer, true); }));
    // Started again without a stop in between: the second start has to replace the stream, the
    // handler and the configuration of the first.
    ASSERT_TRUE(capture.start({QStringLiteral("mic"), true},
                              [&](const AudioBuffer& buffer) { second.add(buffer, true); }));
    EXPECT_EQ(capture.configuration(), (MicrophoneCapture::Configuration{QStringLiteral("mic"), true}));
    // The microphone and the echo reference of the second start; nothing left of the first.
    EXPECT_TRUE(waitUntil([&] { return client.sourcesOfRecorders({}).size() == 2; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return second.calls() > 0; }, 10000));
    // Taken once the second handler is being called; from here on the first must stay silent.
    const int firstCalls = first.calls();
    capture.stop();
    EXPECT_TRUE(waitUntil([&] { return client.sourcesOfRecorders({}).empty(); }, 5000));
    EXPECT_EQ(first.calls(), firstCalls);
    // With voice processing on, buffers come as mono floats at the fixed processing rate, not in
    // the source's own format as in the test above.
    EXPECT_EQ(second.format(),
              (AudioFormat{MicrophoneCapture::voiceProcessingRate, 1, SampleType::float32, true}));
}

TEST_F(MicrophoneCaptureTest, WithoutAnyInputStartFailsWithTheMicrophoneText) {
    PulseContext context(
        client.options(QStringLiteral("unix:") + dir_.path() + QStringLiteral("/no-server")));
    MicrophoneCapture capture(context, scheduler_);
    const auto started = capture.start({QStringLiteral("mic"), true}, [](const AudioBuffer&) {});
    ASSERT_FALSE(started);
    EXPECT_EQ(
        started.error().description(),
        QStringLiteral("Opening the microphone failed: no input is available, or access to it was denied"));
    EXPECT_FALSE(capture.isRunning());
    // A stop after a failed start has to be accepted as well.
    capture.stop();
}

TEST_F(MicrophoneCaptureTest, UnloadingAndReloadingTheSourceResumesCapture) {
    // A server of its own, since unloading "mic" would pull it from under other tests on the
    // shared one.
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    const QString address = server.address();
    PulseContext context(client.options(address));
    Tally tally;
    std::vector<std::optional<AudioCaptureError>> interruptions;
    MicrophoneCapture capture(context, scheduler_);
    ASSERT_TRUE(capture.start(
        {QStringLiteral("mic"), false}, [&](const AudioBuffer& buffer) { tally.add(buffer, true); },
        [&](const auto& error) { interruptions.push_back(error); }));
    ASSERT_TRUE(waitUntil([&] { return client.recordsFrom(address, QStringLiteral("mic")); }, 5000));

    const auto remap = moduleIndex(address, QStringLiteral("module-remap-source"));
    ASSERT_TRUE(remap);
    pactl(address, {QStringLiteral("unload-module"), QString::number(*remap)});
    // The stream went with its source; the capture carries on from the default meanwhile.
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto sources = client.sourcesOfRecorders(address);
            // Both conditions are needed: one stream is also what the server lists before the
            // unload, so "mic" must be gone as well.
            return !sourceIndex(address, QStringLiteral("mic")) && sources.size() == 1;
        },
        10000));

    // The name is the same but the source is a new one. recordsFrom looks the index up again on
    // each poll, so it does not depend on the old index.
    pactl(address, {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                    QStringLiteral("master=micsink.monitor"), QStringLiteral("source_name=mic")});
    EXPECT_TRUE(waitUntil([&] { return client.recordsFrom(address, QStringLiteral("mic")); }, 10000));

    // Loud frames from before the reload must not count; only what comes on top of this shows that
    // the reopened stream delivers.
    const qint64 before = tally.loudFrames();
    Player player(address, QStringLiteral("micsink"), speech());
    EXPECT_TRUE(waitUntil([&] { return tally.loudFrames() > before + speechFrames; }, 15000));
    EXPECT_TRUE(capture.isRunning());
    EXPECT_TRUE(interruptions.empty());
}

TEST_F(MicrophoneCaptureTest, ADefaultCaptureFollowsTheDefaultSource) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    const QString address = server.address();
    PulseContext context(client.options(address));
    MicrophoneCapture capture(context, scheduler_);
    ASSERT_TRUE(capture.start({}, [](const AudioBuffer&) {}));
    ASSERT_TRUE(waitUntil([&] { return client.recordsFrom(address, QStringLiteral("mic")); }, 5000));
    // The capture was started without a device, so it has to move to the new default by itself,
    // with no second start.
    pactl(address, {QStringLiteral("set-default-source"), QStringLiteral("spk.monitor")});
    EXPECT_TRUE(waitUntil([&] { return client.recordsFrom(address, QStringLiteral("spk.monitor")); }, 10000));
}

TEST_F(MicrophoneCaptureTest, AFailedRestartIsReportedAndRetriedUntilItResumes) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    const QString address = server.address();
    PulseContext context(client.options(address));
    // Retries are scheduled on this clock instead of the event loop, so the test decides when a
    // retry period has passed.
    VirtualTime time;
    Tally tally;
    std::vector<std::optional<AudioCaptureError>> interruptions;
    MicrophoneCapture capture(context, time);
    ASSERT_TRUE(capture.start(
        {}, [&](const AudioBuffer& buffer) { tally.add(buffer, true); },
        [&](const auto& error) { interruptions.push_back(error); }));

    ASSERT_TRUE(server.stop());
    // Losing the server must be reported through the interruption handler, with the same text as a
    // failed start.
    ASSERT_TRUE(waitUntil([&] { return !interruptions.empty(); }, 10000, &time));
    ASSERT_TRUE(interruptions.front().has_value());
    EXPECT_EQ(
        interruptions.front()->description(),
        QStringLiteral("Opening the microphone failed: no input is available, or access to it was denied"));
    // Still running during the outage: the state tells that capture is wanted, not that a stream
    // is open.
    EXPECT_TRUE(capture.isRunning());
    // Retries while the server is away are not reported again.
    time.advance(CaptureSupervisor::retrySeconds);
    time.advance(CaptureSupervisor::retrySeconds);
    EXPECT_EQ(interruptions.size(), 1u);
    // Two retry periods have passed with a single report. The recorded delays show that retries
    // were in fact scheduled, so the silence is not for want of trying.
    EXPECT_NE(std::find(time.scheduledDelays().begin(), time.scheduledDelays().end(),
                        CaptureSupervisor::retrySeconds),
              time.scheduledDelays().end());

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(waitUntil(
        [&] {
            // Each poll moves the clock on by a whole retry period, so a retry falls due each time
            // until the restarted server accepts the stream.
            time.advance(CaptureSupervisor::retrySeconds);
            return interruptions.size() == 2;
        },
        15000, &time));
    ASSERT_EQ(interruptions.size(), 2u);
    // An empty error is the sign that capture has resumed, so an outage gives two calls: first the
    // error, then this.
    EXPECT_FALSE(interruptions.back().has_value());

    // The report alone is not enough: new speech must also reach the handler given to the original
    // start.
    const qint64 before = tally.loudFrames();
    Player player(address, QStringLiteral("micsink"), speech());
    EXPECT_TRUE(waitUntil([&] { return tally.loudFrames() > before + speechFrames; }, 15000, &time));
}

} // namespace
