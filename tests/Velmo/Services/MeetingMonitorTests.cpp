/*
 * Checks when a MeetingMonitor lists the recording processes and which events and states it draws
 * from the results, with no sound server and no real intervals to sit through. A ScriptedListings
 * gives the monitor prepared answers on its worker thread, and its gate can hold a listing back
 * while a test stops, restarts or destroys the monitor. The fixture moves virtual time on to cause
 * a poll, then waits for the worker, which is a real thread, before anything is asserted.
 */
#include "Services/MeetingMonitor.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace velmo::app;
using namespace Qt::StringLiterals;
using velmo::core::AudioInputProcess;
using velmo::core::MeetingDetectionEvent;
using velmo::core::MeetingDetectionState;
using velmo::test::VirtualTime;
using velmo::test::waitUntil;

namespace {

using Processes = std::vector<AudioInputProcess>;
using Listing = std::optional<Processes>;

const AudioInputProcess zoom{101, u"zoom"_s};
const AudioInputProcess chrome{102, u"chrome"_s};
// A recorder that is no calling app: listed beside zoom, it must leave no trace in the meeting's
// state.
const AudioInputProcess dictation{103, u"pid:103"_s};

// Answers each listing with the next scripted result (the last one again once they run out).
// Held closed, a listing waits until it is opened. Called on the monitor's worker thread.
class ScriptedListings {
public:
    explicit ScriptedListings(std::deque<Listing> script = {}) : script_(std::move(script)) {}

    // The returned function keeps a pointer to this object, so the object has to outlive the
    // monitor that calls it.
    MeetingMonitor::Listing listing() {
        return [this] {
            std::unique_lock lock(mutex_);
            // The wait releases the mutex while the gate is closed, so open() and calls() can
            // still get in. A held listing is counted after it passes, so calls() leaves it out
            // until then.
            opened_.wait(lock, [&] { return open_; });
            ++calls_;
            Listing result = script_.empty() ? Listing(Processes{}) : script_.front();
            // The last entry stays in the script: {zoom} answers zoom for good, while {zoom,
            // chrome} answers zoom once and chrome from then on.
            if (script_.size() > 1) {
                script_.pop_front();
            }
            return result;
        };
    }
    void setScript(std::deque<Listing> script) {
        const std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }
    void hold() {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            // The flag changes under the mutex so that a listing between its test of the flag and
            // its sleep cannot miss the wake-up.
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    int calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    std::deque<Listing> script_;
    bool open_ = true;
    int calls_ = 0;
};

class MeetingMonitorTest : public testing::Test {
protected:
    void SetUp() override { connect(*monitor); }

    void connect(MeetingMonitor& m) {
        m.setOnEvent([this](const MeetingDetectionEvent& event) {
            events.push_back(event);
            // Once false it stays false, so one event on another thread is enough to fail a later
            // check, whatever thread the last event came on.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        });
        QObject::connect(&m, &MeetingMonitor::stateChanged, [this] { ++published; });
    }

    // Lets the running listing finish and its result be applied.
    bool settle() {
        // False means the time ran out with a listing still going. Tests assert on it because the
        // checks that follow need the result already applied.
        return waitUntil([&] { return !monitor->isPolling(); }, 5000, &time);
    }
    // The next poll, interval seconds on.
    bool tick() {
        time.advance(MeetingMonitor::interval);
        return settle();
    }

    VirtualTime time;
    // Declared before the monitor, as is the time, so both exist when the monitor is built on them
    // and are still there while it is destroyed.
    ScriptedListings listings;
    std::unique_ptr<MeetingMonitor> monitor = std::make_unique<MeetingMonitor>(listings.listing(), time);
    std::vector<MeetingDetectionEvent> events;
    int published = 0;
    bool onMainThread = true;
};

TEST_F(MeetingMonitorTest, StartingWhileACallingAppRecordsReportsTheMeetingAtOnce) {
    listings.setScript({Processes{dictation, zoom}});
    // No time is moved on here: the first listing comes from start() itself, not from the first
    // interval.
    monitor->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(events, std::vector<MeetingDetectionEvent>{MeetingDetectionEvent::started(u"Zoom"_s)});
    EXPECT_EQ(monitor->state(), (MeetingDetectionState{true, u"Zoom"_s, {u"Zoom"_s}}));
    EXPECT_TRUE(onMainThread);
}

TEST_F(MeetingMonitorTest, PollsEveryIntervalAndPublishesOnlyChanges) {
    listings.setScript({Processes{zoom}});
    monitor->start();
    // A second start while running adds neither a listing nor a second timer: one call after
    // settling, then one for each of the two ticks, three in all.
    monitor->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(listings.calls(), 1);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    EXPECT_EQ(listings.calls(), 3);
    // All three listings give the same state, so the single change is the one from no meeting to
    // Zoom.
    EXPECT_EQ(published, 1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MeetingMonitorTest, AMeetingHandedToABrowserEndsUnderTheBrowsersName) {
    // One entry for the start and one for each of the three ticks. Chrome joins while Zoom still
    // records, so the meeting never has a gap: no second start is reported, and the end carries
    // the name of the app that recorded last.
    listings.setScript({Processes{zoom}, Processes{zoom, chrome}, Processes{chrome}, Processes{}});
    monitor->start();
    ASSERT_TRUE(settle());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tick());
    }
    EXPECT_EQ(events, (std::vector<MeetingDetectionEvent>{MeetingDetectionEvent::started(u"Zoom"_s),
                                                          MeetingDetectionEvent::ended(u"Google Chrome"_s)}));
    EXPECT_EQ(monitor->state(), MeetingDetectionState{});
}

TEST_F(MeetingMonitorTest, AFailedListingChangesNothing) {
    // A missing result is not an empty one: std::nullopt says the listing failed and keeps the
    // meeting, while an empty list says that nobody records and ends it. Polls 2 and 3 fail, poll
    // 4 finds zoom again, and poll 5 ends the meeting.
    listings.setScript({Processes{zoom}, std::nullopt, std::nullopt, Processes{zoom}, Processes{}});
    monitor->start();
    ASSERT_TRUE(settle());
    const MeetingDetectionState inMeeting = monitor->state();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(monitor->state(), inMeeting) << "poll " << i + 2;
    }
    EXPECT_EQ(published, 1);
    EXPECT_EQ(events, std::vector<MeetingDetectionEvent>{MeetingDetectionEvent::started(u"Zoom"_s)});
    ASSERT_TRUE(tick());
    EXPECT_EQ(events.back(), MeetingDetectionEvent::ended(u"Zoom"_s));
}

TEST_F(MeetingMonitorTest, StoppingDuringAMeetingResetsTheStateWithoutAnEvent) {
    listings.setScript({Processes{zoom}});
    monitor->start();
    ASSERT_TRUE(settle());
    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_EQ(monitor->state(), MeetingDetectionState{});
    // One change for the meeting found and one for the reset, which is published although it sends
    // no event.
    EXPECT_EQ(published, 2);
    time.advance(10 * MeetingMonitor::interval);
    EXPECT_EQ(listings.calls(), 1);
    EXPECT_EQ(events.size(), 1u);

    // Started again, it reports the meeting that still goes on.
    monitor->start();
    ASSERT_TRUE(settle());
    // The reset forgot the meeting, so the same recorder counts as a new start.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(MeetingMonitorTest, AListingThatEndsAfterStopIsDropped) {
    listings.setScript({Processes{zoom}});
    // Closing the gate before the start makes sure that the listing cannot finish before stop() is
    // called.
    listings.hold();
    monitor->start();
    monitor->stop();
    listings.open();
    ASSERT_TRUE(settle());
    EXPECT_EQ(listings.calls(), 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(monitor->state(), MeetingDetectionState{});

    // A start while an old listing is out polls again once it is back.
    listings.hold();
    monitor->start();
    monitor->stop();
    monitor->start();
    listings.open();
    // Three calls: the dropped one above, the one begun by the stopped run, and the new one that
    // the last start is owed. The result of the third is what reports the meeting.
    ASSERT_TRUE(waitUntil([&] { return listings.calls() == 3 && !monitor->isPolling(); }, 5000, &time));
    EXPECT_EQ(events, std::vector<MeetingDetectionEvent>{MeetingDetectionEvent::started(u"Zoom"_s)});
}

TEST_F(MeetingMonitorTest, ATickWhileAListingIsOutIsSkipped) {
    listings.setScript({Processes{zoom}});
    listings.hold();
    monitor->start();
    // Three intervals pass with the listing held. Missed ticks are not saved up: the count is 1
    // after the gate opens, and the next tick brings it to 2.
    time.advance(3 * MeetingMonitor::interval);
    listings.open();
    ASSERT_TRUE(settle());
    EXPECT_EQ(listings.calls(), 1);
    ASSERT_TRUE(tick());
    EXPECT_EQ(listings.calls(), 2);
}

TEST_F(MeetingMonitorTest, DestroyingItWaitsForItsListingAndDropsTheResult) {
    listings.setScript({Processes{zoom}});
    listings.hold();
    monitor->start();
    std::mutex mutex;
    std::condition_variable destroying;
    bool isDestroying = false;
    // The destructor blocks until the listing returns, so the gate has to be opened from another
    // thread. The opener waits for the flag, which is set right before the reset, so that the
    // listing is still held when destruction is due.
    std::thread opener([&] {
        std::unique_lock lock(mutex);
        destroying.wait(lock, [&] { return isDestroying; });
        listings.open();
    });
    {
        const std::lock_guard lock(mutex);
        isDestroying = true;
    }
    destroying.notify_all();
    monitor.reset();
    opener.join();
    EXPECT_EQ(listings.calls(), 1);
    // Runs whatever the finished listing may have left queued, so an event delivered late would
    // show up in the next check.
    time.runPending();
    EXPECT_TRUE(events.empty());
}

} // namespace
