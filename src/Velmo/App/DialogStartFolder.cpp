/*
 * Picks the folder in which file dialogs open.
 */
#include "App/DialogStartFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace velmo::app {

QString DialogStartFolder::path() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The empty check is needed because QDir takes an empty path as the current directory, which
    // would pass exists().
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

} // namespace velmo::app
