#pragma once

#include "Services/DocumentImportError.h"

#include <QByteArray>
#include <QString>
#include <Runtime/Expected.h>
#include <Storage/FileOperations.h>

namespace velmo::app {

// Reads a document file whole for import, or says why not. A file that changed, grew or shrank
// while it was read (one still being saved, say) is reported as such: part of it is never
// imported as if it were all. Stateless; any thread.
class DocumentFileReader {
public:
    explicit DocumentFileReader(core::FileOperations& operations = core::FileOperations::system());

    // At most `limit` bytes; `name` is the file's name for the error texts.
    core::Expected<QByteArray, DocumentImportError> read(const QString& path, const QString& name,
                                                         qint64 limit) const;

private:
    core::FileOperations& operations_;
};

} // namespace velmo::app
