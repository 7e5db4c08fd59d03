#pragma once

#include "Runtime/Expected.h"

#include <QByteArray>
#include <QString>
#include <atomic>

namespace velmo::app {

// The plain text of a Word document in the Office Open XML format (.docx): the body part,
// unzipped and read as XML. Paragraphs end in line feeds, line and page breaks are line feeds,
// tabs are tabs; a table row is one line, its cells separated by tabs. The body part may unpack to
// at most ImportLimits::maximumPartBytes, and a large part may not have been packed more than
// ImportLimits::maximumCompressionRatio to one: what a zip bomb does. Pure; safe from any thread.
class DOCXTextReader {
public:
    enum class Failure {
        unreadable,
        unpacksTooLarge,
        cancelled,
    };

    DOCXTextReader() = delete;

    static core::Expected<QString, Failure> text(const QByteArray& docx, const std::atomic<bool>& cancelled);
};

} // namespace velmo::app
