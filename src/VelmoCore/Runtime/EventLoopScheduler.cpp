/*
 * Runs delayed and queued actions through Qt's event loop. `context_` is the parent of the timers
 * and the receiver of posted calls, so its destruction drops whatever is pending.
 */
#include "Runtime/EventLoopScheduler.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace velmo::core {

namespace {

class QtTimerControl final : public Timer::Control {
public:
    explicit QtTimerControl(QTimer* timer) : timer_(timer) {}
    ~QtTimerControl() override { cancel(); }

    void cancel() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
            timer_.clear();
        }
    }
    bool isPending() const override { return timer_ && timer_->isActive(); }

private:
    // Becomes null when the timer deletes itself after firing or goes with the scheduler, which
    // makes a later `cancel` harmless.
    QPointer<QTimer> timer_;
};

} // namespace

EventLoopScheduler::EventLoopScheduler() = default;
EventLoopScheduler::~EventLoopScheduler() = default;

Timer EventLoopScheduler::singleShot(double seconds, std::function<void()> action) {
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Negative delays become 0; infinite or NaN ones become 2.0e9 ms, about 23 days, which still
    // fits an int.
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2.0e9) : 2.0e9;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        // Comes before the action, which might destroy the scheduler and this timer with it.
        timer->deleteLater();
        action();
    });
    timer->start(static_cast<int>(std::llround(ms)));
    return Timer(std::make_shared<QtTimerControl>(timer));
}

void EventLoopScheduler::post(std::function<void()> action) {
    QMetaObject::invokeMethod(&context_, std::move(action), Qt::QueuedConnection);
}

} // namespace velmo::core
