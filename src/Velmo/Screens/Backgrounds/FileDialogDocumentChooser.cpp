/*
 * Asks for the document through DocumentImporter, passing the window, or null once that window has
 * been destroyed.
 */
#include "Screens/Backgrounds/FileDialogDocumentChooser.h"

#include "Services/DocumentImporter.h"

namespace velmo::app {

FileDialogDocumentChooser::FileDialogDocumentChooser(QWidget* window) : window_(window) {}

std::optional<QString> FileDialogDocumentChooser::choose() {
    return DocumentImporter::chooseFile(window_);
}

} // namespace velmo::app
