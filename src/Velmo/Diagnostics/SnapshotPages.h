#pragma once

#include "App/FileDialogDocumentChooser.h"
#include "Screens/Connect/SilentPreviewAudio.h"
#include "Screens/Sessions/MessageBoxDeletePrompt.h"
#include "Screens/Shell/ShellPages.h"
#include "Services/DocumentImporter.h"

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

class AppModel;

// The main window's screens for the snapshots: the application's own, with a connect step that
// opens no microphone and commands that start or end nothing. The model and the scheduler
// outlive it.
class SnapshotPages final : public ShellPages {
public:
    SnapshotPages(AppModel& model, core::Scheduler& mainThread);

    QWidget* signIn(AccountModel& account) override;
    QWidget* connect(const core::Session& session) override;
    QWidget* review(const core::Session& session) override;
    QWidget* sessions() override;
    QWidget* editor() override;
    QWidget* backgrounds() override;
    QWidget* settings() override;

    DocumentImporter& importer() { return importer_; }
    DocumentChooser& chooser() { return chooser_; }

private:
    AppModel& model_;
    DocumentImporter importer_;
    FileDialogDocumentChooser chooser_;
    SilentPreviewAudio previewAudio_;
    MessageBoxDeletePrompt deletePrompt_;
};

} // namespace velmo::app
