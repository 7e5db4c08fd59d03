/*
 * Turns document bytes into normalised text inside the current process, and wraps that work for
 * use at the far end of a pipe. parsed() sends each format to its parser and funnels the results
 * through one normalising step. readFile() hands parsed() to DocumentImporter as the parse
 * callback, while serve() feeds it standard input and answers with one status byte, then any UTF-8
 * text.
 */
#include "Services/DocumentReader.h"

#include "Services/DOCXTextReader.h"
#include "Services/DocumentImporter.h"
#include "Services/DocumentReaderProcess.h"
#include "Services/Platform/PopplerPDFTextReader.h"
#include "Services/RTFTextReader.h"

#include <QFile>
#include <new>

namespace velmo::app {

using core::Unexpected;

DocumentImporting::Result DocumentReader::parsed(DocumentFormat format, const QByteArray& bytes,
                                                 const QString& name, const std::atomic<bool>& cancelled) {
    // Stands as the answer whenever a parser fails without a return of its own below, as every PDF
    // failure does.
    DocumentImporting::Result text = Unexpected{DocumentImportError::unreadable(name)};
    switch (format) {
    case DocumentFormat::pdf:
        if (auto read = PopplerPDFTextReader::text(bytes, cancelled)) {
            text = std::move(*read);
        }
        break;
    case DocumentFormat::rtf:
        if (auto read = RTFTextReader::text(bytes, cancelled)) {
            text = std::move(*read);
        } else if (read.error() == RTFTextReader::Failure::nestedTooDeeply) {
            return Unexpected{DocumentImportError::nestedTooDeeply(name)};
        }
        break;
    case DocumentFormat::docx:
        if (auto read = DOCXTextReader::text(bytes, cancelled)) {
            text = std::move(*read);
        } else if (read.error() == DOCXTextReader::Failure::unpacksTooLarge) {
            return Unexpected{DocumentImportError::unpacksTooLarge(name)};
        }
        break;
    // These return directly, because DocumentImporter::parsed() already gives normalised text.
    case DocumentFormat::plainText:
    case DocumentFormat::html:
    case DocumentFormat::unsupported:
    case DocumentFormat::unknown:
        return DocumentImporter::parsed(format, bytes, name);
    }
    if (!text) {
        return text;
    }
    return DocumentImporter::normalized(*text);
}

DocumentImporting::Result DocumentReader::readFile(const QString& path, const std::atomic<bool>& cancelled) {
    return DocumentImporter::readFile(path, &DocumentReader::parsed, cancelled);
}

int DocumentReader::serve(const QString& formatName) {
    const auto format = documentFormatFromName(formatName);
    if (!format || !DocumentReaderProcess::reads(*format)) {
        return 2;
    }
    QFile input;
    QFile output;
    if (!input.open(stdin, QIODevice::ReadOnly) || !output.open(stdout, QIODevice::WriteOnly)) {
        return 1;
    }
    // Stays false: whoever waits for this process stops it by killing it.
    const std::atomic<bool> never = false;
    QByteArray head;
    QByteArray utf8;
    try {
        // The name can be empty, since only the error's kind crosses the pipe;
        // DocumentReaderProcess::text() puts the name back.
        const DocumentImporting::Result text = parsed(*format, input.readAll(), QString(), never);
        if (text) {
            head = QByteArray(1, DocumentReaderProcess::textFollows);
            utf8 = text->toUtf8();
        } else {
            head = QByteArray(1, DocumentReaderProcess::answerByte(text.error()));
        }
    } catch (const std::bad_alloc&) {
        // Replaces a head already set when toUtf8() is what ran out of memory; utf8 is still empty
        // then, so the answer is the error byte alone.
        head =
            QByteArray(1, DocumentReaderProcess::answerByte(DocumentImportError::unpacksTooLarge(QString())));
    }
    const bool written = output.write(head) == head.size() && output.write(utf8) == utf8.size();
    // A document that failed to parse still exits with 0, because the other side ignores the
    // answer byte on any other code.
    return written && output.flush() ? 0 : 1;
}

} // namespace velmo::app
