#pragma once

#include "Components/ConfirmationDialog.h"

#include <Models/SavedBackground.h>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <Runtime/Timer.h>

class QDialog;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmo::app {

class AppModel;
class BackgroundCard;
class BackgroundEditor;
class DocumentChooser;
class DocumentImporter;
class EmptyStateView;
class ProminentButton;

// The saved backgrounds: import a document as a new one, write a new one, edit or delete one.
// Backgrounds are written to the database here and the model's list reloaded after each change;
// a save that fails keeps its sheet open with the reason, a delete that fails shows it as an error
// banner.
class BackgroundsView : public QWidget {
    Q_OBJECT

public:
    BackgroundsView(AppModel& model, DocumentImporter& importer, DocumentChooser& chooser,
                    QWidget* parent = nullptr);

    // Asks for a document and opens the editor on its text; nothing is stored until it is saved.
    void importFile();
    // Opens the editor sheet on the background.
    void edit(const core::SavedBackground& background);
    // Asks whether to delete the background.
    void confirmDelete(const core::SavedBackground& background);

    QPushButton* importButton() const { return import_; }
    ProminentButton* newButton() const { return new_; }
    const QList<BackgroundCard*>& cards() const { return cards_; }
    // Shown when there is nothing saved; null otherwise.
    EmptyStateView* emptyState() const { return empty_; }
    // Open while a background is edited.
    BackgroundEditor* editor() const { return editor_; }
    QDialog* sheet() const { return sheet_; }
    ConfirmationDialog* deleteConfirmation() const { return confirmation_; }

private:
    void showList();
    void importText(const QString& path);
    void save(const core::SavedBackground& background);
    void remove(const core::SavedBackground& background);
    void closeSheet();

    AppModel& model_;
    DocumentImporter& importer_;
    DocumentChooser& chooser_;
    QVBoxLayout* column_;
    QPushButton* import_;
    ProminentButton* new_;
    QWidget* body_ = nullptr;
    QList<BackgroundCard*> cards_;
    EmptyStateView* empty_ = nullptr;
    QPointer<QDialog> sheet_;
    BackgroundEditor* editor_ = nullptr;
    QPointer<ConfirmationDialog> confirmation_;
    core::Timer importing_;
};

} // namespace velmo::app
