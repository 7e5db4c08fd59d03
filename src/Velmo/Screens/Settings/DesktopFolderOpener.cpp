/*
 * Turns a local path into a file URL and returns the desktop's answer.
 */
#include "Screens/Settings/DesktopFolderOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmo::app {

bool DesktopFolderOpener::open(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace velmo::app
