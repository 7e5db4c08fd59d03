#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

namespace velmo::core {

// A process that records from an input device.
struct AudioInputProcess {
    qint32 pid = 0;
    // The application's identifier, or "pid:" and the process id when it has none.
    QString bundleID;

    bool operator==(const AudioInputProcess&) const = default;
};

inline size_t qHash(const AudioInputProcess& process, size_t seed = 0) noexcept {
    return qHashMulti(seed, process.pid, process.bundleID);
}

} // namespace velmo::core
