#include "support/EventLoopWait.h"
#include "support/ProcessLiveness.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using velmo::test::waitUntil;

namespace {

constexpr int kRate = 16000;
const QStringList kFormat{QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                          QStringLiteral("--channels=1")};

QByteArray tone(double frequency, double seconds, double amplitude) {
    const int count = static_cast<int>(seconds * kRate);
    QByteArray bytes(count * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(bytes.data());
    for (int i = 0; i < count; ++i) {
        samples[i] =
            static_cast<qint16>(amplitude * 32767 * std::sin(2 * std::numbers::pi * frequency * i / kRate));
    }
    return bytes;
}

struct Window {
    double rms = 0;
    double frequency = 0;
};

// The loudest 100 ms window of the recording, with its frequency from zero crossings.
Window loudestWindow(const QByteArray& recording) {
    const auto* samples = reinterpret_cast<const qint16*>(recording.constData());
    const qsizetype count = recording.size() / 2;
    const qsizetype length = kRate / 10;
    Window best;
    for (qsizetype start = 0; start + length <= count; start += length / 2) {
        double sum = 0;
        int crossings = 0;
        for (qsizetype i = start; i < start + length; ++i) {
            const double value = samples[i] / 32768.0;
            sum += value * value;
            if (i > start && (samples[i - 1] < 0) != (samples[i] < 0)) {
                ++crossings;
            }
        }
        const double rms = std::sqrt(sum / static_cast<double>(length));
        if (rms > best.rms) {
            best = {rms, crossings / 2.0 / 0.1};
        }
    }
    return best;
}

// The private sound server answers, and what is played into its default sink comes back from
// the sink's monitor.
TEST(SoundServer, ToneIntoDefaultSinkComesBackFromItsMonitor) {
    QProcess recorder;
    recorder.start(QStringLiteral("parec"), QStringList{QStringLiteral("-d"), QStringLiteral("spk.monitor"),
                                                        QStringLiteral("--latency-msec=20")} +
                                                kFormat);
    ASSERT_TRUE(recorder.waitForStarted(5000)) << recorder.errorString().toStdString();
    // Its first bytes say it records: a tone played before that, on a busy machine, is not heard.
    QByteArray recording;
    ASSERT_TRUE(waitUntil(
        [&] {
            recording += recorder.readAllStandardOutput();
            return !recording.isEmpty();
        },
        20000));

    QProcess player;
    player.start(QStringLiteral("pacat"),
                 QStringList{QStringLiteral("-p"), QStringLiteral("-d"), QStringLiteral("spk")} + kFormat);
    ASSERT_TRUE(player.waitForStarted(5000));
    player.write(tone(440, 1.5, 0.5));
    player.closeWriteChannel();

    const bool heard = waitUntil(
        [&] {
            recording += recorder.readAllStandardOutput();
            return loudestWindow(recording).rms > 0.3;
        },
        20000);
    // Its pitch from a window that the tone fills, not one it has only begun.
    waitUntil(
        [&] {
            recording += recorder.readAllStandardOutput();
            return loudestWindow(recording).rms > 0.34;
        },
        5000);
    player.waitForFinished(10000);
    recorder.kill();
    recorder.waitForFinished(5000);

    ASSERT_TRUE(heard) << "recorded " << recording.size() << " bytes, loudest rms "
                       << loudestWindow(recording).rms;
    EXPECT_NEAR(loudestWindow(recording).frequency, 440, 20);
}

// A suite killed outright, by a time-out say, must not leave its sound server behind: once the
// process that started the server is gone, the server ends too.
TEST(SoundServer, EndsOnceTheProcessThatStartedItIsKilled) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString dir = temporary.filePath(QStringLiteral("pulse"));
    QProcess suite;
    suite.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral(R"("$0" start "$1" && echo started && exec sleep 600)"),
                 QStringLiteral(VELMO_SOUND_SERVER_SCRIPT), dir});
    ASSERT_TRUE(suite.waitForStarted(5000));
    QByteArray output;
    ASSERT_TRUE(waitUntil(
        [&] {
            output += suite.readAllStandardOutput();
            return output.contains("started") || suite.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_TRUE(output.contains("started")) << suite.readAllStandardError().toStdString();

    QFile pidFile(dir + QStringLiteral("/run/pulse/pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const QByteArray server = pidFile.readAll().trimmed();
    ASSERT_TRUE(velmo::test::isProcessRunning(server));

    suite.kill();
    ASSERT_TRUE(suite.waitForFinished(5000));
    EXPECT_TRUE(waitUntil([&] { return !velmo::test::isProcessRunning(server); }, 10000))
        << "server " << server.toStdString();
}

} // namespace
