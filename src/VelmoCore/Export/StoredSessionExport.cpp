/*
 * Reads a stored session's segments and messages, has the exporter turn them into text in the
 * given format and time zone, and writes finished text to disk, passing failures of rendering or
 * writing on as description strings.
 */
#include "Export/StoredSessionExport.h"

#include "Export/SessionExporter.h"
#include "Storage/AtomicFileWriter.h"

namespace velmo::core {

namespace {

// A failed read yields an empty list, so the export goes on without those rows and the SQLite
// error is not reported to the caller.
template <typename T> QList<T> listOf(Expected<std::vector<T>, SQLiteError> rows) {
    if (!rows)
        return {};
    return QList<T>(rows->begin(), rows->end());
}

} // namespace

StoredSessionExport::StoredSessionExport(std::shared_ptr<Database> database, const Clock& clock,
                                         QTimeZone timeZone)
    : database_(std::move(database)), clock_(clock), timeZone_(std::move(timeZone)) {}

Expected<QString, QString> StoredSessionExport::render(const Session& session, ExportFormat format) const {
    auto text =
        SessionExporter::exportDocument(session, listOf(database_->segments(session.id)),
                                        listOf(database_->messages(session.id)), format, timeZone_, clock_);
    if (!text)
        return Unexpected{text.error().description()};
    return std::move(text).value();
}

QString StoredSessionExport::suggestedFileName(const Session& session, ExportFormat format) const {
    return SessionExporter::suggestedFileName(session, format, timeZone_);
}

Expected<void, QString> StoredSessionExport::save(const QString& path, const QString& text) {
    // `written` lives through the whole if statement, so its error can still be read in the
    // failure branch.
    if (auto written = AtomicFileWriter().write(path, text.toUtf8(), 0666); !written)
        return Unexpected{written.error().description()};
    return {};
}

} // namespace velmo::core
