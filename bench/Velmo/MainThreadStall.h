#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

// Turns the main loop until `finished` holds and returns the longest time, in milliseconds, that
// the loop went without serving a 1 ms timer: how long the main thread was blocked meanwhile.
inline double runMainLoopUntil(const std::function<bool()>& finished) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    while (!finished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}
