/*
 * Declares a form widget that works on the model's own draft instead of keeping a copy. The
 * constructor creates the controls, partly through the make methods, and connects both directions:
 * the controls to the draft, and the draft's signals to the controls. The accessors give callers
 * the child widgets, which stay owned by the widget tree.
 */
#pragma once

#include "Screens/Editor/DraftImports.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace velmo::app {

class AppModel;
class SessionDraft;
class EditorField;
class PlaceholderTextEditor;

// The editor's first step: what the conversation is (its kind, title, company and role) and the
// background and briefing the answers may draw on. Every control writes the model's draft at once;
// the imports that need a dialog are asked for through the signals.
class DetailsStep final : public QWidget {
    Q_OBJECT

public:
    static inline const QString importLinkHelp =
        QStringLiteral("Download a web page, such as a job posting, and use its text.");

    // model and imports are kept as references and must outlive the step, as must the draft
    // obtained from model.
    DetailsStep(AppModel& model, DraftImports& imports, QWidget* parent = nullptr);

    QComboBox* kindPicker() const { return kind_; }
    QLineEdit* titleField() const { return title_; }
    QLineEdit* companyField() const { return company_; }
    QLineEdit* roleField() const { return role_; }
    EditorField* companyBlock() const { return companyField_; }
    EditorField* roleBlock() const { return roleField_; }
    EditorField* backgroundBlock() const { return backgroundField_; }
    EditorField* briefingBlock() const { return briefingField_; }
    PlaceholderTextEditor* backgroundEditor() const { return background_; }
    PlaceholderTextEditor* briefingEditor() const { return briefing_; }
    QPushButton* importBackgroundButton() const { return importBackground_; }
    QPushButton* useSavedButton() const { return useSaved_; }
    QMenu* useSavedMenu() const { return savedMenu_; }
    QPushButton* saveForReuseButton() const { return saveForReuse_; }
    QPushButton* importBriefingButton() const { return importBriefing_; }
    QPushButton* importLinkButton() const { return importLink_; }

signals:
    // field tells the receiver whether the file is meant for the background or the briefing.
    void importFileRequested(DraftImports::Field field);
    void importLinkRequested();
    void saveForReuseRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    // This and the next two each create their widgets, connect them and return a block for the
    // constructor to add to its layout.
    QWidget* makeIdentity();
    QWidget* makeBackground();
    QWidget* makeBriefing();
    void refresh();
    // Beyond the picker, this updates the labels and the briefing placeholder that depend on the
    // kind.
    void refreshKind();
    void refreshBackground();
    // Rebuilds the menu from the saved backgrounds; refresh does not include it.
    void refreshSaved();
    void refreshKindIcons();

    AppModel& model_;
    SessionDraft& draft_;
    DraftImports& imports_;
    // These pointers stay null until the constructor or a make method creates the widgets, so no
    // refresh method may run earlier.
    QComboBox* kind_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* role_ = nullptr;
    EditorField* companyField_ = nullptr;
    EditorField* roleField_ = nullptr;
    EditorField* backgroundField_ = nullptr;
    EditorField* briefingField_ = nullptr;
    PlaceholderTextEditor* background_ = nullptr;
    PlaceholderTextEditor* briefing_ = nullptr;
    QPushButton* importBackground_ = nullptr;
    QPushButton* useSaved_ = nullptr;
    QMenu* savedMenu_ = nullptr;
    QPushButton* saveForReuse_ = nullptr;
    QPushButton* importBriefing_ = nullptr;
    QPushButton* importLink_ = nullptr;
};

} // namespace velmo::app
