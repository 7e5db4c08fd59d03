/*
 * Runs a listing on a worker thread and posts its result back through the scheduler, where apply()
 * reduces it to the next state and perhaps an event. polling_ stays true from the launch until
 * apply() runs, which keeps listings from overlapping. A result from an earlier run only clears
 * that flag and lets a held-back poll go ahead.
 */
#include "Services/MeetingMonitor.h"

#include "Meeting/MeetingDetector.h"

namespace velmo::app {

MeetingMonitor::MeetingMonitor(Listing listing, core::Scheduler& scheduler, QObject* parent)
    : QObject(parent), listing_(std::move(listing)), scheduler_(scheduler),
      self_(std::make_shared<MeetingMonitor*>(this)) {}

MeetingMonitor::~MeetingMonitor() {
    // Results already posted now find no monitor; the wait below lets a running worker finish
    // using the scheduler.
    self_.reset();
    timer_.cancel();
    if (worker_.valid()) {
        worker_.wait();
    }
}

void MeetingMonitor::setOnEvent(EventHandler handler) {
    onEvent_ = std::move(handler);
}

void MeetingMonitor::start() {
    if (running_) {
        return;
    }
    running_ = true;
    ++run_;
    poll();
    scheduleTick();
}

void MeetingMonitor::stop() {
    timer_.cancel();
    running_ = false;
    ++run_;
    pollAgain_ = false;
    publish({});
}

void MeetingMonitor::scheduleTick() {
    timer_ = scheduler_.singleShot(interval, [this] {
        scheduleTick();
        if (polling_) {
            return;
        }
        poll();
    });
}

void MeetingMonitor::poll() {
    if (polling_) {
        // Reached when start() follows stop() before the old listing has reported; ticks return
        // earlier and queue nothing.
        pollAgain_ = true;
        return;
    }
    polling_ = true;
    // The previous worker has already posted its result, so this waits only for its thread to
    // finish.
    if (worker_.valid()) {
        worker_.wait();
    }
    worker_ = std::async(std::launch::async, [listing = listing_, self = std::weak_ptr(self_),
                                              &scheduler = scheduler_, run = run_] {
        auto processes = listing();
        scheduler.post([self, run, processes = std::move(processes)] {
            if (const auto monitor = self.lock()) {
                (*monitor)->apply(run, processes);
            }
        });
    });
}

void MeetingMonitor::apply(quint64 run,
                           const std::optional<std::vector<core::AudioInputProcess>>& processes) {
    polling_ = false;
    std::optional<core::MeetingDetectionEvent> event;
    if (run == run_ && processes) {
        core::MeetingDetectionState next = state_;
        event = core::MeetingDetector::reduce(
            next, QList<core::AudioInputProcess>(processes->begin(), processes->end()));
        publish(std::move(next));
    }
    if (pollAgain_ && running_) {
        pollAgain_ = false;
        poll();
    }
    // Runs last, with state and flags settled, so the handler may call stop() or start().
    if (event && onEvent_) {
        onEvent_(*event);
    }
}

void MeetingMonitor::publish(core::MeetingDetectionState state) {
    if (state != state_) {
        state_ = std::move(state);
        emit stateChanged(state_);
    }
}

} // namespace velmo::app
