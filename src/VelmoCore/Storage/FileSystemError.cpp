/*
 * Builds the message from the three fields, used as they stand.
 */
#include "Storage/FileSystemError.h"

namespace velmo::core {

QString FileSystemError::description() const {
    return QStringLiteral("Could not ") + operation + QLatin1Char(' ') + path + QStringLiteral(": ") + reason;
}

} // namespace velmo::core
