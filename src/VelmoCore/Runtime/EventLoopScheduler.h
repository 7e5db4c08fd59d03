#pragma once

#include "Runtime/Scheduler.h"

#include <QObject>
#include <QPointer>

namespace velmo::core {

// The scheduler of a running application: Qt timers and queued calls on the thread that owns
// this object (the main thread). Actions still pending when it is destroyed never run.
class EventLoopScheduler final : public Scheduler {
public:
    EventLoopScheduler();
    ~EventLoopScheduler() override;

    Timer singleShot(double seconds, std::function<void()> action) override;
    void post(std::function<void()> action) override;

private:
    QObject context_;
};

} // namespace velmo::core
