/*
 * Asks for a save path with a blocking dialog and returns it, or nullopt on cancel. nameFilter()
 * turns the suggested name's extension into the one file type offered. An extension of no export
 * format leaves the dialog without a type filter or default suffix.
 */
#include "App/FileDialogSaveLocationChooser.h"

#include "App/DialogStartFolder.h"

#include <Export/ExportFormat.h>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmo::app {

QString FileDialogSaveLocationChooser::nameFilter(const QString& suggestedName) {
    // Only the part after the last dot counts: "notes.v2.md" gives "md".
    const QString suffix = QFileInfo(suggestedName).suffix();
    for (const auto format : core::allCases<core::ExportFormat>()) {
        if (core::fileExtension(format) == suffix)
            return core::title(format) + QStringLiteral(" (*.") + suffix + u')';
    }
    return {};
}

std::optional<QString> FileDialogSaveLocationChooser::choose(const QString& suggestedName) {
    QFileDialog dialog(nullptr, QString(), DialogStartFolder::path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (const QString filter = nameFilter(suggestedName); !filter.isEmpty()) {
        dialog.setNameFilter(filter);
        // With "md" as the suffix, a typed "notes" comes back as "notes.md".
        dialog.setDefaultSuffix(QFileInfo(suggestedName).suffix());
    }
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace velmo::app
