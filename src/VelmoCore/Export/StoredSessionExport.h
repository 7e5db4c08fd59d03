#pragma once

#include "Export/ExportFormat.h"
#include "Models/Session.h"
#include "Runtime/Clock.h"
#include "Runtime/Expected.h"
#include "Storage/Database.h"

#include <QString>
#include <QTimeZone>
#include <memory>

namespace velmo::core {

// A stored session as an export document: its segments and messages read from the database,
// rendered in one format, and written to a file that appears only once it is whole.
class StoredSessionExport {
public:
    StoredSessionExport(std::shared_ptr<Database> database, const Clock& clock, QTimeZone timeZone);

    // The document, or why it could not be made; unreadable rows count as none.
    Expected<QString, QString> render(const Session& session, ExportFormat format) const;
    QString suggestedFileName(const Session& session, ExportFormat format) const;
    // Writes the text as UTF-8 to `path`, replacing a file there only when all of it is written.
    static Expected<void, QString> save(const QString& path, const QString& text);

private:
    std::shared_ptr<Database> database_;
    const Clock& clock_;
    QTimeZone timeZone_;
};

} // namespace velmo::core
