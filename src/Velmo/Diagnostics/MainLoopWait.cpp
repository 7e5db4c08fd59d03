/*
 * Waits by running a local event loop that a single-shot timer ends. Whatever that loop serves can
 * run while the caller is still in the middle of its own call, so callers must be ready for their
 * state to change during a wait.
 */
#include "Diagnostics/MainLoopWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace velmo::app {

namespace {

// Rounds to the nearest millisecond and turns a negative time into zero: 0.0304 gives 30 and -1
// gives 0.
int milliseconds(double seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000));
}

} // namespace

void MainLoopWait::pause(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds(seconds), &loop, &QEventLoop::quit);
    loop.exec();
}

bool MainLoopWait::until(const std::function<bool()>& done, double timeout) {
    const QDeadlineTimer deadline(milliseconds(timeout));
    // The condition is tested before the deadline, so one that already holds returns true even
    // with a timeout of zero.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;
        // The last slice is cut to the time left: with 4 ms remaining it waits 4 ms, not 10.
        QTimer::singleShot(std::min<qint64>(10, deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace velmo::app
