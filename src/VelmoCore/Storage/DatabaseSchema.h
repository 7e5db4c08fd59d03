#pragma once

#include "Runtime/Expected.h"
#include "Storage/SQLiteConnection.h"
#include "Storage/SQLiteError.h"

#include <QString>

namespace velmo::core {

// The numbered schema of the sessions' database: bringing a file up to the current version, and
// telling a file whose version is right but whose tables are not.
class DatabaseSchema {
public:
    DatabaseSchema() = delete;

    // Runs the steps from the file's version to the current one, each in a transaction with its
    // version, so a file is at one version or the next; a later version is used as it stands.
    static Expected<void, SQLiteError> migrate(SQLiteConnection& connection);
    // Fails with SQLITE_CORRUPT, naming `path` and what is missing, when a table or column of the
    // current schema is not there; a file of a later version is not checked.
    static Expected<void, SQLiteError> check(SQLiteConnection& connection, const QString& path);
};

} // namespace velmo::core
