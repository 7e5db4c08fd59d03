#pragma once

#include <QFile>
#include <QtGlobal>
#include <optional>

namespace velmo::bench {

// The process's peak resident memory (VmHWM) in megabytes; none once it is gone.
inline std::optional<double> peakMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return std::nullopt;
}

} // namespace velmo::bench
