#include "Screens/Settings/DesktopFolderOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmo::app {

void DesktopFolderOpener::open(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace velmo::app
