#pragma once

#include "Runtime/Expected.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <optional>

namespace velmo::app {

// The bytes of a document file as they were when it was opened. A file that is written, shrinks
// or grows while it is read is reported as changed, never taken in part; one that has or reaches
// more than ImportLimits::maximumFileBytes is too large. Not thread-safe; one reader per read.
class DocumentFileReader {
public:
    enum class Failure {
        unreadable,
        tooLarge,
        changed,
        cancelled,
    };

    // Opens the file and notes its size and times.
    explicit DocumentFileReader(const QString& path);

    // The whole file, read in pieces so that cancelling stops it between them.
    core::Expected<QByteArray, Failure> read(const std::atomic<bool>& cancelled);

private:
    struct Stamp {
        qint64 size = 0;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const Stamp&) const = default;
    };

    std::optional<Stamp> stamp() const;

    QFile file_;
    std::optional<Stamp> opened_;
};

} // namespace velmo::app
