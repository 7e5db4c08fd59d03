#pragma once

#include "Screens/Editor/DraftImports.h"
#include "Screens/Editor/EditorFooter.h"

#include <QList>
#include <QWidget>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;
class DetailsStep;
class DocumentChooser;
class DocumentImporting;
class LinkImport;
class LinkSheet;
class NameSheet;
class PreferencesStep;
class StepRail;

// The session editor: the model's draft in two steps, Details and Preferences, with the step rail
// on the left and the footer of buttons along the bottom. Every control edits the draft in place;
// nothing is stored before the draft is saved. Return presses the footer's primary button and
// Escape cancels, while the focus is on the page and not in a sheet or a text editor.
class SessionEditorView final : public QWidget {
    Q_OBJECT
    // The footer's height, which the shell's banners keep clear of.
    Q_PROPERTY(int bannerClearance READ bannerClearance)

public:
    SessionEditorView(AppModel& model, core::AppSettings& settings, int initialStep, DocumentChooser& chooser,
                      DocumentImporting& importer, QWidget* parent = nullptr);
    ~SessionEditorView() override;

    int step() const { return step_; }
    int bannerClearance() const;
    void setStep(int step);

    StepRail* rail() const { return rail_; }
    DetailsStep* details() const { return details_; }
    PreferencesStep* preferences() const { return preferences_; }
    // The footer's buttons, left to right.
    QList<QPushButton*> footerButtons() const;
    LinkSheet* linkSheet() const { return linkSheet_; }
    NameSheet* nameSheet() const { return nameSheet_; }
    LinkImport& linkImport() const { return *link_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeStepArea();
    void refreshFooter();
    void perform(EditorFooter::Action action);
    void importFile(DraftImports::Field field);
    void followLinkImport();
    void saveBackground(const QString& name);

    AppModel& model_;
    DocumentChooser& chooser_;
    DraftImports* imports_;
    LinkImport* link_;
    int step_;
    StepRail* rail_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    DetailsStep* details_ = nullptr;
    PreferencesStep* preferences_ = nullptr;
    QHBoxLayout* footer_ = nullptr;
    QWidget* footerBar_ = nullptr;
    std::vector<EditorFooter::Button> shownButtons_;
    QList<QPushButton*> buttons_;
    LinkSheet* linkSheet_ = nullptr;
    NameSheet* nameSheet_ = nullptr;
};

} // namespace velmo::app
