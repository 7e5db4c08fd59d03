#pragma once

#include "Runtime/Expected.h"
#include "Storage/FileSystemError.h"

#include <QString>

namespace velmo::core {

// The file-system steps around opening the database: private folders and files, and the copy of
// the database from its former place.
class DatabaseFiles {
public:
    // Creates the folder and any missing parents with mode 0700; an existing folder is fine.
    static Expected<void, FileSystemError> createFolder(const QString& path);

    // Creates an empty file with mode 0600 when nothing exists at path, so that SQLite (whose
    // journal files take the database file's mode) never makes a readable one. Errors are left for
    // SQLite to report when it opens the path.
    static void createPrivateFile(const QString& path);

    // Copies the database at formerPath (its "-wal" journal first, then the main file) to
    // targetPath, unless a file exists at targetPath or none at formerPath. Each file is written
    // under a temporary name, flushed and renamed, the main file last: a crash part-way never
    // leaves a partial main file. The former files stay in place.
    static Expected<void, FileSystemError> copyFormerDatabase(const QString& formerPath,
                                                              const QString& targetPath);

private:
    static Expected<void, FileSystemError> copyFile(const QString& from, const QString& to);
};

} // namespace velmo::core
