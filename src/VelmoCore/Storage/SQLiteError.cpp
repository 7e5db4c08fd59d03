#include "Storage/SQLiteError.h"

#include <sqlite3.h>

namespace velmo::core {

QString SQLiteError::description() const {
    QString text = QStringLiteral("SQLite error ") + QString::number(code) + QStringLiteral(": ") + message;
    if (sql)
        text += QStringLiteral(" [") + *sql + QStringLiteral("]");
    return text;
}

bool SQLiteError::isDiskFull() const {
    // Extended result codes keep the primary code in the low byte.
    return (code & 0xff) == SQLITE_FULL;
}

QString SQLiteError::reason() const {
    return isDiskFull() ? QStringLiteral("the disk is full") : message;
}

} // namespace velmo::core
