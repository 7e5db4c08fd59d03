#pragma once

#include "Runtime/Expected.h"
#include "Storage/FileOperations.h"
#include "Storage/FileSystemError.h"

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace velmo::core {

// Replaces a file as a whole or not at all: the contents go to a new file beside it, every write
// is checked, the new file is flushed to the disk and only then renamed over the old one. On any
// failure (a full disk, say) the old file stays as it was and the new one is removed. A symbolic
// link is followed, so the file it names is replaced. Stateless; any thread.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(FileOperations& operations = FileOperations::system());

    // `mode` is that of a new file, less the umask. The error names the path and the system's reason.
    Expected<void, FileSystemError> write(const QString& path, const QByteArray& contents, mode_t mode) const;

private:
    FileOperations& operations_;
};

} // namespace velmo::core
