#include "Storage/SQLiteError.h"

namespace velmo::core {

QString SQLiteError::description() const {
    QString text = QStringLiteral("SQLite error ") + QString::number(code) + QStringLiteral(": ") + message;
    if (sql)
        text += QStringLiteral(" [") + *sql + QStringLiteral("]");
    return text;
}

} // namespace velmo::core
