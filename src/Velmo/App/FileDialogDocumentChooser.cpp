/*
 * Shows a file dialog without blocking and hands its outcome to a callback: the chosen path, or
 * nullopt on cancel. The callback sits in a slot shared by both signal handlers. Each handler
 * empties the slot before calling, so the callback runs at most once.
 */
#include "App/FileDialogDocumentChooser.h"

#include "App/DialogStartFolder.h"
#include "Services/DocumentImporter.h"

#include <QFileDialog>

namespace velmo::app {

void FileDialogDocumentChooser::choose(QWidget* window, std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(window, DocumentImporter::chooseFileMessage, DialogStartFolder::path(),
                                   DocumentImporter::fileFilter());
    // open() returns at once, so the dialog lives on the heap and frees itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    // One answer per dialog, whichever way it closes.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        if (auto reply = std::exchange(*answer, nullptr))
            reply(path);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer] {
        if (auto reply = std::exchange(*answer, nullptr))
            reply(std::nullopt);
    });
    dialog->open();
}

} // namespace velmo::app
