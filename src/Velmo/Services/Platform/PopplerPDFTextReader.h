#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

namespace velmo::app {

// The text of a PDF document through poppler, every page in reading order, pages separated by a
// line feed. Safe from any thread; each call has a document of its own.
class PopplerPDFTextReader {
public:
    PopplerPDFTextReader() = delete;

    // Nothing when the document cannot be opened (damaged, not a PDF, locked by a password) or
    // reading was cancelled; an empty text for a document without text.
    static std::optional<QString> text(const QByteArray& pdf, const std::atomic<bool>& cancelled);
};

} // namespace velmo::app
