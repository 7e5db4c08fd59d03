/*
 * These tests query a sound server for its input devices and for the processes recording from
 * them. Helper processes and streams of this process pose as applications, and the listing is
 * polled because streams show up in their own time. The device tests expect a source called "mic"
 * as the default and an output whose monitor is "spk.monitor". The last two tests use an absent
 * and a paused server, to separate having no answer from having an empty one.
 */
#include "Audio/AudioDevices.h"
#include "OwnRecordStream.h"
#include "PosingRecorder.h"
#include "PrivateSoundServer.h"
#include "support/EventLoopWait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <pulse/stream.h>

using namespace velmo::core;
using velmo::test::OwnRecordStream;
using velmo::test::PosingRecorder;
using velmo::test::waitUntil;

namespace {

bool contains(const std::vector<AudioInputProcess>& processes, const AudioInputProcess& process) {
    return std::find(processes.begin(), processes.end(), process) != processes.end();
}

// Looks at the pid alone, so a check for absence holds whatever name the process might be listed
// under.
bool anyWithPid(const std::vector<AudioInputProcess>& processes, qint64 pid) {
    return std::any_of(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == pid; });
}

class AudioDevicesTest : public testing::Test {
protected:
    PulseContext context;
    // Built from the context, so it has to be declared after it and is destroyed first.
    AudioDevices devices{context};
};

TEST_F(AudioDevicesTest, InputDevicesAreTheSourcesThatAreNotMonitors) {
    const auto inputs = devices.inputDevices();
    // Searched for rather than compared with the whole list, since the server may offer further
    // inputs.
    EXPECT_NE(std::find(inputs.begin(), inputs.end(),
                        AudioInputDevice{QStringLiteral("mic"), QStringLiteral("VirtualMic"), true}),
              inputs.end());
    for (const auto& device : inputs) {
        EXPECT_FALSE(device.uid.endsWith(QStringLiteral(".monitor"))) << device.uid.toStdString();
        EXPECT_EQ(device.id(), device.uid);
    }
    EXPECT_EQ(std::count_if(inputs.begin(), inputs.end(), [](const auto& d) { return d.isDefault; }), 1);
}

TEST_F(AudioDevicesTest, DeviceIdsByUid) {
    const auto mic = devices.deviceID(QStringLiteral("mic"));
    ASSERT_TRUE(mic);
    EXPECT_EQ(devices.defaultInputDeviceID(), mic);
    const auto monitor = devices.deviceID(QStringLiteral("spk.monitor"));
    ASSERT_TRUE(monitor);
    EXPECT_NE(*monitor, *mic);
    // The match is exact: other case or a trailing space finds nothing. Neither does "spk",
    // because only its monitor is a source.
    for (const QString& unknown :
         {QString(), QStringLiteral("MIC"), QStringLiteral("mic "), QStringLiteral("spk")}) {
        EXPECT_FALSE(devices.deviceID(unknown)) << unknown.toStdString();
    }
}

TEST_F(AudioDevicesTest, ListsOtherApplicationsRecordingFromAnInput) {
    PosingRecorder zoom(QString(), QStringLiteral("mic"),
                        {QStringLiteral("application.process.binary=zoom")});
    PosingRecorder meet(QString(), QStringLiteral("mic"),
                        {QStringLiteral("application.id=org.example.Meet"),
                         QStringLiteral("application.process.binary=chrome")});
    // This recorder sets all three properties, and the portal's id must win. The one above shows
    // that application.id comes before the binary's name, which is used when neither id is given.
    PosingRecorder flatpak(QString(), QStringLiteral("mic"),
                           {QStringLiteral("pipewire.access.portal.app_id=us.zoom.Zoom"),
                            QStringLiteral("application.id=zoom"),
                            QStringLiteral("application.process.binary=zoom")});
    // Properties that are present but empty count as missing. The name then falls back to the pid,
    // so process 1234 would be listed as "pid:1234".
    PosingRecorder anonymous(
        QString(), QStringLiteral("mic"),
        {QStringLiteral("application.process.binary="), QStringLiteral("application.id=")});
    const std::vector<AudioInputProcess> expected{
        {static_cast<qint32>(zoom.pid()), QStringLiteral("zoom")},
        {static_cast<qint32>(meet.pid()), QStringLiteral("org.example.Meet")},
        {static_cast<qint32>(flatpak.pid()), QStringLiteral("us.zoom.Zoom")},
        {static_cast<qint32>(anonymous.pid()), QStringLiteral("pid:") + QString::number(anonymous.pid())},
    };
    std::vector<AudioInputProcess> listed;
    // The recorders connect at different moments, so the query is repeated until one listing holds
    // all four. Other entries are allowed.
    const bool allListed = waitUntil(
        [&] {
            listed = devices.processesUsingInput();
            return std::all_of(expected.begin(), expected.end(),
                               [&](const auto& p) { return contains(listed, p); });
        },
        10000);
    EXPECT_TRUE(allListed);
}

TEST_F(AudioDevicesTest, MonitorCorkedAndOwnStreamsAreNotListed) {
    PosingRecorder systemAudio(QString(), QStringLiteral("spk.monitor"),
                               {QStringLiteral("application.process.binary=monitorapp")});
    // The queries wait for the connection; streams need it made first.
    ASSERT_TRUE(devices.deviceID(QStringLiteral("mic")));
    // This stream sets no properties and belongs to the test process, so it is looked for below
    // under getpid().
    OwnRecordStream own(context, {}, false);
    // Posing as pid 4242 keeps this stream from counting as one of this process's own. Being
    // corked is then the only reason left for it to be missing.
    OwnRecordStream corked(
        context, {{"application.process.id", "4242"}, {"application.process.binary", "corkedapp"}}, true);
    PosingRecorder zoom(QString(), QStringLiteral("mic"),
                        {QStringLiteral("application.process.binary=zoom")});
    // Both streams must be set up before their absence means anything. Otherwise the checks below
    // could pass just because a stream had not started.
    ASSERT_TRUE(waitUntil([&] { return own.isRecording() && corked.isRecording(); }, 10000));

    // Once the recorder started last is listed, the others are connected too.
    std::vector<AudioInputProcess> listed;
    ASSERT_TRUE(waitUntil(
        [&] {
            listed = devices.processesUsingInput();
            return anyWithPid(listed, zoom.pid());
        },
        10000));
    EXPECT_FALSE(anyWithPid(listed, systemAudio.pid()));
    EXPECT_FALSE(anyWithPid(listed, getpid()));
    EXPECT_FALSE(anyWithPid(listed, 4242));

    // The same stream is listed once it runs.
    corked.uncork();
    EXPECT_TRUE(waitUntil(
        [&] {
            return contains(devices.processesUsingInput(), {4242, QStringLiteral("corkedapp")});
        },
        10000));
}

TEST(AudioDevices, AbsentServerGivesEmptyAnswersQuickly) {
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    // Nothing listens at a path inside a new, empty folder. The variable is set before the context
    // is made, and put back only after the inner block has destroyed it.
    qputenv("PULSE_SERVER", QByteArray("unix:") + dir.path().toUtf8() + "/dead");
    {
        PulseContext context;
        AudioDevices devices(context);
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(devices.inputDevices().empty());
        EXPECT_TRUE(devices.processesUsingInput().empty());
        // Here the two queries differ: processesUsingInput() turns a failed reading into an empty
        // list, while readProcessesUsingInput() gives no value.
        EXPECT_FALSE(devices.readProcessesUsingInput());
        EXPECT_FALSE(devices.defaultInputDeviceID());
        EXPECT_FALSE(devices.deviceID(QStringLiteral("mic")));
        // The limit covers all five queries together, so none of them may sit out a long timeout.
        EXPECT_LT(timer.elapsed(), 1000);
    }
    qputenv("PULSE_SERVER", previous);
}

TEST(AudioDevices, AStuckServerGivesNoListingRatherThanAnEmptyOne) {
    // A server of its own can be paused without stalling the one the other tests use.
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    PulseContext::Options options;
    options.server = server.address();
    PulseContext context(options);
    AudioDevices devices(context);
    // A reading has to succeed first, so that the failure below can be put down to the pause and
    // not to a connection still being made.
    ASSERT_TRUE(waitUntil([&] { return devices.readProcessesUsingInput().has_value(); }, 10000));

    ASSERT_TRUE(server.pause());
    QElapsedTimer timer;
    timer.start();
    // A paused server accepts the request but does not answer. Giving no value lets a caller tell
    // this from a list that says nobody is recording.
    EXPECT_FALSE(devices.readProcessesUsingInput());
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_TRUE(server.resume());
    // The same context must give readings again after the pause, without being rebuilt.
    EXPECT_TRUE(waitUntil([&] { return devices.readProcessesUsingInput().has_value(); }, 10000));
}

} // namespace
