#pragma once

#include <QString>

namespace velmo::core {

// A failed file or folder operation: what was being done, on which path, and the system's reason.
struct FileSystemError {
    QString operation;
    QString path;
    QString reason;

    // "Could not <operation> <path>: <reason>"
    QString description() const;

    bool operator==(const FileSystemError&) const = default;
};

} // namespace velmo::core
