#pragma once

#include "Storage/FileSystemError.h"
#include "Storage/SQLiteError.h"

#include <variant>

namespace velmo::core {

// Why the default database could not be opened: its folder or former copy (file system), or
// SQLite itself.
struct DatabaseOpenError {
    std::variant<FileSystemError, SQLiteError> reason;

    QString description() const;

    bool operator==(const DatabaseOpenError&) const = default;
};

} // namespace velmo::core
