#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <map>

namespace velmo::bench {

// What one thread of a process has done so far: its voluntary context switches (each a wake-up
// after it blocked) and the CPU clock ticks it ran, read from /proc.
struct ThreadActivity {
    QString name;
    qint64 wakeups = 0;
    qint64 ticks = 0;

    // Per thread id, for every thread of process `pid`.
    static std::map<QString, ThreadActivity> of(qint64 pid) {
        std::map<QString, ThreadActivity> threads;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            ThreadActivity thread;
            QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly))
                thread.name = QString::fromUtf8(comm.readAll().trimmed());
            QFile status(tasks.filePath(id + QStringLiteral("/status")));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n')) {
                    if (line.startsWith("voluntary_ctxt_switches:"))
                        thread.wakeups = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                }
            }
            QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray text = stat.readAll();
                const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
                // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
                if (fields.size() > 12)
                    thread.ticks = fields[11].toLongLong() + fields[12].toLongLong();
            }
            threads.emplace(id, thread);
        }
        return threads;
    }

    // What each thread did between `before` and `after`; a thread started in between counts from zero.
    static std::map<QString, ThreadActivity> between(const std::map<QString, ThreadActivity>& before,
                                                     const std::map<QString, ThreadActivity>& after) {
        std::map<QString, ThreadActivity> deltas;
        for (const auto& [id, now] : after) {
            ThreadActivity delta = now;
            if (const auto then = before.find(id); then != before.end()) {
                delta.wakeups -= then->second.wakeups;
                delta.ticks -= then->second.ticks;
            }
            deltas.emplace(id, delta);
        }
        return deltas;
    }
};

} // namespace velmo::bench
