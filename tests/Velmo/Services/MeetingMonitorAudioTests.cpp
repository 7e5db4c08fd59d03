#include "Audio/AudioDevices.h"
#include "OwnRecordStream.h"
#include "PosingRecorder.h"
#include "PrivateSoundServer.h"
#include "Services/MeetingMonitor.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <gtest/gtest.h>
#include <pulse/stream.h>
#include <unistd.h>

using namespace velmo::app;
using namespace Qt::StringLiterals;
using velmo::core::AudioDevices;
using velmo::core::AudioInputProcess;
using velmo::core::MeetingDetectionEvent;
using velmo::core::PulseContext;
using velmo::test::OwnRecordStream;
using velmo::test::PosingRecorder;
using velmo::test::VirtualTime;
using velmo::test::waitUntil;

namespace {

PulseContext::Options on(const QString& server) {
    PulseContext::Options options;
    options.server = server;
    return options;
}

bool lists(const std::vector<AudioInputProcess>& processes, qint64 pid) {
    return std::any_of(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == pid; });
}

// A monitor over a sound server of the test's own, where no other test poses as a meeting app,
// polled when the test moves its virtual time on.
class RealMonitor {
public:
    RealMonitor()
        : started(server.start()), context(on(server.address())), devices(context),
          monitor([this] { return devices.readProcessesUsingInput(); }, time) {
        monitor.setOnEvent([this](const MeetingDetectionEvent& event) { events.push_back(event); });
    }

    // One poll, to its end.
    bool poll() {
        time.advance(MeetingMonitor::interval);
        return waitUntil([&] { return !monitor.isPolling(); }, 5000, &time);
    }
    // Polls until `condition` holds, a few times at most.
    bool pollUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 5; ++i) {
            if (!poll()) {
                return false;
            }
            if (condition()) {
                return true;
            }
        }
        return false;
    }
    // Until the server lists the recorder of `pid` (or stops listing it).
    bool serverLists(qint64 pid, bool listed = true) {
        return waitUntil([&] { return lists(devices.processesUsingInput(), pid) == listed; }, 10000);
    }

    // Another process recording from the server's microphone.
    std::unique_ptr<PosingRecorder> record(const QString& source, const QString& binary) {
        return std::make_unique<PosingRecorder>(server.address(), source,
                                                QStringList{u"application.process.binary="_s + binary});
    }

    PrivateSoundServer server;
    const bool started;
    VirtualTime time;
    PulseContext context;
    AudioDevices devices;
    MeetingMonitor monitor;
    std::vector<MeetingDetectionEvent> events;
};

TEST(MeetingMonitorAudio, SeesARecorderPosingAsAMeetingAppStartAndStop) {
    RealMonitor real;
    ASSERT_TRUE(real.started);
    real.monitor.start();
    auto zoom = real.record(u"mic"_s, u"zoom"_s);
    const qint64 pid = zoom->pid();
    ASSERT_TRUE(real.serverLists(pid));
    ASSERT_TRUE(real.pollUntil([&] { return !real.events.empty(); }));
    EXPECT_EQ(real.events, std::vector<MeetingDetectionEvent>{MeetingDetectionEvent::started(u"Zoom"_s)});

    zoom.reset();
    ASSERT_TRUE(real.serverLists(pid, false));
    ASSERT_TRUE(real.poll());
    EXPECT_EQ(real.events.back(), MeetingDetectionEvent::ended(u"Zoom"_s));
    EXPECT_EQ(real.events.size(), 2u);
}

TEST(MeetingMonitorAudio, IgnoresCorkedStreamsMonitorsAndItsOwnProcess) {
    RealMonitor real;
    ASSERT_TRUE(real.started);
    const auto monitorReader = real.record(u"spk.monitor"_s, u"zoom"_s);
    // A query makes the connection that the streams below are made on.
    ASSERT_TRUE(real.devices.readProcessesUsingInput());
    OwnRecordStream own(real.context, {{"application.process.binary", "zoom"}}, false);
    OwnRecordStream corked(
        real.context, {{"application.process.id", "4242"}, {"application.process.binary", "zoom"}}, true);
    // Started last, so once it is listed the others are connected too.
    const auto dictation = real.record(u"mic"_s, u"dictation"_s);
    ASSERT_TRUE(waitUntil([&] { return own.isRecording() && corked.isRecording(); }, 10000));
    ASSERT_TRUE(real.serverLists(dictation->pid()));

    real.monitor.start();
    ASSERT_TRUE(waitUntil([&] { return !real.monitor.isPolling(); }, 5000, &real.time));
    ASSERT_TRUE(real.poll());
    EXPECT_TRUE(real.events.empty());
    EXPECT_FALSE(real.monitor.state().isInMeeting);

    // The corked stream counts once it runs: the monitor would have seen the others.
    corked.uncork();
    ASSERT_TRUE(real.serverLists(4242));
    ASSERT_TRUE(real.poll());
    EXPECT_EQ(real.events, std::vector<MeetingDetectionEvent>{MeetingDetectionEvent::started(u"Zoom"_s)});
}

TEST(MeetingMonitorAudio, ASoundServerRestartDuringAMeetingSendsNoFalseEnd) {
    RealMonitor real;
    ASSERT_TRUE(real.started);
    auto zoom = real.record(u"mic"_s, u"zoom"_s);
    ASSERT_TRUE(real.serverLists(zoom->pid()));
    real.monitor.start();
    ASSERT_TRUE(waitUntil([&] { return !real.monitor.isPolling(); }, 5000, &real.time));
    ASSERT_EQ(real.events, std::vector<MeetingDetectionEvent>{MeetingDetectionEvent::started(u"Zoom"_s)});

    // While the server is away every listing fails, and the meeting goes on.
    ASSERT_TRUE(real.server.stop());
    zoom.reset();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(real.poll());
    }
    EXPECT_EQ(real.events.size(), 1u);
    EXPECT_TRUE(real.monitor.state().isInMeeting);

    // Back, with the call recording again: still the same meeting.
    ASSERT_TRUE(real.server.start());
    zoom = real.record(u"mic"_s, u"zoom"_s);
    const qint64 pid = zoom->pid();
    ASSERT_TRUE(real.serverLists(pid));
    ASSERT_TRUE(real.poll());
    EXPECT_EQ(real.events.size(), 1u);
    EXPECT_TRUE(real.monitor.state().isInMeeting);

    zoom.reset();
    ASSERT_TRUE(real.serverLists(pid, false));
    ASSERT_TRUE(real.poll());
    EXPECT_EQ(real.events, (std::vector<MeetingDetectionEvent>{MeetingDetectionEvent::started(u"Zoom"_s),
                                                               MeetingDetectionEvent::ended(u"Zoom"_s)}));
}

} // namespace
