#pragma once

#include "Services/DocumentFormat.h"
#include "Services/DocumentImportError.h"
#include "Services/DocumentImporting.h"
#include "Services/ImportLimits.h"

#include <QByteArray>
#include <QString>
#include <atomic>

namespace velmo::app {

// Parses a PDF, Word or RTF document in a reader process of its own (the program
// `talkzaffo-reader`), so that a hostile or broken document is bounded in time and memory, a
// crash in a parser library never takes the program down, and cancelling stops the work at once:
// the process is killed, which poppler, unlike our own readers, needs.
//
// The reader takes the format's name as its argument and the document on standard input, and
// writes one byte (0 for text, else 1 + the DocumentImportError::Kind) and then the normalised
// text in UTF-8 to standard output.
class DocumentReaderProcess {
public:
    struct Options {
        QString program;
        // Wall time and address space the reader may use, and the most text it may give.
        double seconds = ImportLimits::readingSeconds;
        qint64 memoryBytes = ImportLimits::maximumReaderBytes;
        qint64 textBytes = ImportLimits::maximumTextBytes;

        // The reader installed beside the running program.
        static Options besideProgram();
    };

    DocumentReaderProcess() = delete;

    // Whether documents of the format are parsed in a reader process.
    static bool reads(DocumentFormat format);

    // The document's normalised text. Runs on the calling thread, which it blocks; `cancelled` is
    // looked at every 50 ms. `name` is the file name for errors.
    static DocumentImporting::Result text(const Options& options, DocumentFormat format,
                                          const QByteArray& bytes, const QString& name,
                                          const std::atomic<bool>& cancelled);

    // The answer's first byte: text follows, or what the error was.
    static constexpr char textFollows = 0;
    static char answerByte(const DocumentImportError& error) { return char(1 + int(error.kind)); }
};

} // namespace velmo::app
