/*
 * Polls a condition while turning the calling thread's Qt event loop.
 */
#include "support/EventLoopWait.h"

#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace velmo::test {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs, VirtualTime* time) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (time) {
            time->runPending();
        }
        if (condition()) {
            return true;
        }
        // Checked after the condition, so even a zero timeout tests it once.
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents does not handle deferred deletes, so deleteLater() needs this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(500);
    }
}

} // namespace velmo::test
