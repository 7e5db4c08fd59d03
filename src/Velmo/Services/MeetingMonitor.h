#pragma once

#include "Audio/AudioInputProcess.h"
#include "Meeting/MeetingDetectionEvent.h"
#include "Meeting/MeetingDetectionState.h"
#include "Runtime/Scheduler.h"
#include "Runtime/Timer.h"

#include <QObject>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::app {

// Notices calls in known calling applications and browsers: while it runs it lists the
// processes that record from an input every 2 s (and once at once when started), reduces each
// listing with the meeting rules and reports every start and end.
//
// A listing that fails or times out (the sound server is restarting, stuck or gone) changes
// nothing: it is never taken for "nobody records", which would end a meeting that goes on.
//
// Threading: the monitor lives on the main thread, where its state is published and `onEvent`
// runs. The listing runs on a worker thread, one at a time; a poll that falls due while one is
// still running is skipped. Results of a listing that finishes after `stop` (or a restart) are
// dropped. Destruction waits for a listing still running, so whatever the listing reads must
// outlive the monitor, and so must the scheduler.
class MeetingMonitor final : public QObject {
    Q_OBJECT
public:
    // The recording processes, or nothing when they could not be read.
    using Listing = std::function<std::optional<std::vector<core::AudioInputProcess>>()>;
    using EventHandler = std::function<void(const core::MeetingDetectionEvent& event)>;

    static constexpr double interval = 2.0;

    MeetingMonitor(Listing listing, core::Scheduler& scheduler, QObject* parent = nullptr);
    ~MeetingMonitor() override;

    // Polls at once, then every interval; nothing when it runs already.
    void start();
    // Ends polling and resets the state, without an event for a meeting in progress.
    void stop();

    bool isRunning() const { return running_; }
    // A listing is running, or its result is not applied yet.
    bool isPolling() const { return polling_; }
    const core::MeetingDetectionState& state() const { return state_; }
    void setOnEvent(EventHandler handler);

signals:
    // Only when the state differs from the one before.
    void stateChanged(const velmo::core::MeetingDetectionState& state);

private:
    void scheduleTick();
    void poll();
    void apply(quint64 run, const std::optional<std::vector<core::AudioInputProcess>>& processes);
    void publish(core::MeetingDetectionState state);

    Listing listing_;
    core::Scheduler& scheduler_;
    core::MeetingDetectionState state_;
    EventHandler onEvent_;
    core::Timer timer_;
    bool running_ = false;
    // Raised by every start and stop; a result carries the run it was asked for.
    quint64 run_ = 0;
    bool polling_ = false;
    // A poll fell due while a listing of an earlier run was still out.
    bool pollAgain_ = false;
    std::future<void> worker_;
    // What posted results reach the monitor through; gone with the monitor.
    std::shared_ptr<MeetingMonitor*> self_;
};

} // namespace velmo::app
