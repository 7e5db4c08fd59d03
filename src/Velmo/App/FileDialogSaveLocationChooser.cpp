#include "App/FileDialogSaveLocationChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace velmo::app {

std::optional<QString> FileDialogSaveLocationChooser::choose(const QString& suggestedName) {
    const auto folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const auto path = QFileDialog::getSaveFileName(nullptr, QString(), QDir(folder).filePath(suggestedName));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace velmo::app
