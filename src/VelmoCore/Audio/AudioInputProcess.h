#pragma once

#include <QHashFunctions>
#include <QString>
#include <functional>

namespace velmo::core {

// Another process recording from an input device, with the identifier meeting detection judges.
struct AudioInputProcess {
    qint32 pid = 0;
    // "pid:" and the process id when the process names no identifier.
    QString bundleID;

    bool operator==(const AudioInputProcess&) const = default;
};

inline size_t qHash(const AudioInputProcess& process, size_t seed = 0) {
    return qHashMulti(seed, process.pid, process.bundleID);
}

} // namespace velmo::core

template <> struct std::hash<velmo::core::AudioInputProcess> {
    size_t operator()(const velmo::core::AudioInputProcess& process) const {
        return velmo::core::qHash(process);
    }
};
