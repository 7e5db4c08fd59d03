#include "Audio/MicrophoneCapture.h"
#include "CaptureTestTools.h"
#include "PrivateSoundServer.h"
#include "Runtime/EventLoopScheduler.h"
#include "support/EventLoopWait.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace velmo::core;
using namespace capture_test;
using velmo::test::waitUntil;

namespace {

// Mean energy, in dB, of the buffers that arrived within [from, to].
double energyDB(const std::vector<std::pair<double, double>>& energies, double from, double to) {
    double sum = 0;
    int count = 0;
    for (const auto& [time, energy] : energies) {
        if (time >= from && time <= to) {
            sum += energy;
            ++count;
        }
    }
    return count == 0 ? -200.0 : 10 * std::log10(sum / count + 1e-20);
}

// The arrival times of the first and last buffer after `from` whose level is above -40 dB.
std::pair<double, double> loudSpan(const std::vector<std::pair<double, double>>& energies, double from,
                                   double to) {
    double first = 0;
    double last = 0;
    for (const auto& [time, energy] : energies) {
        if (time >= from && time <= to && energy > 1e-4) {
            if (first == 0) {
                first = time;
            }
            last = time;
        }
    }
    return {first, last};
}

// The far end plays into a sink that feeds both the speaker and the microphone, as an echo does;
// the near end speaks into the microphone alone, after the far end. A plain capture beside the
// processed one shows what the microphone heard.
TEST(VoiceProcessing, RemovesTheEchoOfTheFarEndAndKeepsTheNearEnd) {
    QTemporaryDir dir;
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    const QString address = server.address();
    pactl(address, {QStringLiteral("load-module"), QStringLiteral("module-combine-sink"),
                    QStringLiteral("sink_name=room"), QStringLiteral("slaves=spk,micsink")});
    pactl(address, {QStringLiteral("set-default-sink"), QStringLiteral("spk")});
    const QString farEnd = speechFile(
        dir.path(), QStringLiteral("far"),
        QStringLiteral(
            "The quarterly report shows steady growth in every region, and the team expects the new "
            "product line to launch next spring after one more round of testing in the lab."));
    const QString nearEnd = speechFile(dir.path(), QStringLiteral("near"),
                                       QStringLiteral("I think we should ship it on Monday morning."));

    PulseContext::Options options;
    options.server = address;
    PulseContext context(options);
    EventLoopScheduler scheduler;
    Tally processedTally;
    Tally plainTally;
    MicrophoneCapture processed(context, scheduler);
    MicrophoneCapture plain(context, scheduler);
    ASSERT_TRUE(processed.start({QStringLiteral("mic"), true},
                                [&](const AudioBuffer& buffer) { processedTally.add(buffer, true); }));
    ASSERT_TRUE(plain.start({QStringLiteral("mic"), false},
                            [&](const AudioBuffer& buffer) { plainTally.add(buffer, true); }));
    ASSERT_TRUE(waitUntil([&] { return processedTally.calls() > 2 && plainTally.calls() > 2; }, 15000));

    const double farStart = steadyNow();
    {
        Player player(address, QStringLiteral("room"), farEnd);
        ASSERT_TRUE(waitUntil([&] { return player.isFinished(); }, 30000));
    }
    // Wait until the plain capture has gone quiet again.
    const int callsAfterFar = plainTally.calls();
    ASSERT_TRUE(waitUntil([&] { return plainTally.calls() > callsAfterFar + 5; }, 10000));
    const double nearStart = steadyNow();
    {
        Player player(address, QStringLiteral("micsink"), nearEnd);
        ASSERT_TRUE(waitUntil([&] { return player.isFinished(); }, 30000));
    }
    const int callsAfterNear = processedTally.calls();
    ASSERT_TRUE(waitUntil([&] { return processedTally.calls() > callsAfterNear + 8; }, 10000));
    processed.stop();
    plain.stop();

    const auto plainEnergies = plainTally.energies();
    const auto processedEnergies = processedTally.energies();
    const auto [farFirst, farLast] = loudSpan(plainEnergies, farStart, nearStart);
    const auto [nearFirst, nearLast] = loudSpan(plainEnergies, nearStart, steadyNow());
    ASSERT_GT(farLast - farFirst, 4.0) << "the far end did not reach the microphone";
    ASSERT_GT(nearLast - nearFirst, 1.0) << "the near end did not reach the microphone";

    // After the canceller's first seconds of adapting.
    const double echoFrom = farFirst + 2.5;
    const double echoTo = farLast - 0.2;
    const double heardEcho = energyDB(plainEnergies, echoFrom, echoTo);
    const double leftEcho = energyDB(processedEnergies, echoFrom, echoTo);
    RecordProperty("echoRemovedDB", std::to_string(heardEcho - leftEcho));
    EXPECT_GE(heardEcho - leftEcho, 20.0) << "echo " << heardEcho << " dB, left " << leftEcho << " dB";

    // The near end keeps its level, well above what is left of the echo.
    const double heardNear = energyDB(plainEnergies, nearFirst, nearLast + 0.2);
    const double keptNear = energyDB(processedEnergies, nearFirst, nearLast + 0.2);
    RecordProperty("nearEndChangeDB", std::to_string(keptNear - heardNear));
    EXPECT_GE(keptNear, heardNear - 10.0) << "near end " << heardNear << " dB, kept " << keptNear << " dB";
    EXPECT_GE(keptNear - leftEcho, 15.0);
}

} // namespace
