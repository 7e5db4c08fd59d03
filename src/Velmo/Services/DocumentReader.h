#pragma once

#include "Services/DocumentFormat.h"
#include "Services/DocumentImporting.h"

#include <QByteArray>
#include <QString>
#include <atomic>

namespace velmo::app {

// Parses documents of every format in this process: what the reader process (see
// DocumentReaderProcess) runs, apart from the program, which links none of the PDF and Word
// libraries.
class DocumentReader {
public:
    DocumentReader() = delete;

    // The normalised text of a document's bytes, parsed on the calling thread; `name` is the file
    // name for errors.
    static DocumentImporting::Result parsed(DocumentFormat format, const QByteArray& bytes,
                                            const QString& name, const std::atomic<bool>& cancelled);
    // Reads a file on the calling thread and parses it here: unbounded, and poppler does not stop
    // when cancelled.
    static DocumentImporting::Result readFile(const QString& path, const std::atomic<bool>& cancelled);

    // The reader's side: parses standard input as the format named and writes the answer to
    // standard output. Returns the process's exit code.
    static int serve(const QString& formatName);
};

} // namespace velmo::app
