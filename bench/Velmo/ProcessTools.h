#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>

namespace velmo::bench {

// Runs `program` to its end (at most 20 s); its standard output.
inline QString runTool(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Polls `condition` every 50 ms until it holds; false after `timeoutMs`.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace velmo::bench
