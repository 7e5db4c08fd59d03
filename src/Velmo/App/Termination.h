#pragma once

#include <QObject>
#include <Runtime/Timer.h>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

class AppModel;

// The one way the application quits. A live session is ended first, for at most `endWaitLimit`;
// a session still ending then is marked ended by the next start. A request made while the session
// is ending quits at once.
class Termination : public QObject {
    Q_OBJECT

public:
    static constexpr double endWaitLimit = 10;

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
