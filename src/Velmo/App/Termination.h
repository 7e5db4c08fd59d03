#pragma once

#include <QObject>
#include <Runtime/Timer.h>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

class AppModel;

// The one way the application quits. A live session is ended first and its end is waited for
// while it stores the transcript, the refined lines and the answers; only an end that hangs past
// `endWaitLimit` is cut, and the session it leaves is marked ended by the next start. A request
// made while the session is ending quits at once.
class Termination : public QObject {
    Q_OBJECT

public:
    // Far beyond any end that still makes progress: the session's own waits for its recognisers
    // and refinements are bounded at a few seconds each.
    static constexpr double endWaitLimit = 120;

    Termination(AppModel& model, core::Scheduler& scheduler, QObject* parent = nullptr);

    void request();
    bool isTerminating() const { return isTerminating_; }

signals:
    // Once, when the application may leave its event loop.
    void finished();

private:
    void finish();

    AppModel& model_;
    core::Scheduler& scheduler_;
    core::Timer deadline_;
    bool isTerminating_ = false;
    bool finished_ = false;
};

} // namespace velmo::app
