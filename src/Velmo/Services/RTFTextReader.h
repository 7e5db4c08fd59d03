#pragma once

#include "Runtime/Expected.h"

#include <QByteArray>
#include <QString>
#include <atomic>

namespace velmo::app {

// The plain text of an RTF document: groups, control words and symbols, hexadecimal bytes in the
// document's code page (the Windows, Mac and DOS Western ones, and whatever else Qt can decode),
// \uN characters with their \ucN fallbacks skipped, and destinations that hold no body text
// (font and colour tables, style sheets, pictures, fields' instructions, \* groups) left out.
// Paragraphs and line breaks become line feeds, tabs and table cells tabs, table rows line feeds.
// Pure; safe from any thread.
class RTFTextReader {
public:
    enum class Failure {
        notRTF,
        // Groups nested deeper than ImportLimits::maximumGroupDepth.
        nestedTooDeeply,
        cancelled,
    };

    RTFTextReader() = delete;

    static core::Expected<QString, Failure> text(const QByteArray& rtf, const std::atomic<bool>& cancelled);
};

} // namespace velmo::app
