#pragma once

#include "App/FileDialogDocumentChooser.h"
#include "Screens/Connect/ConnectView.h"
#include "Screens/Sessions/MessageBoxDeletePrompt.h"
#include "Screens/Shell/ShellPages.h"
#include "Services/DocumentImporter.h"

#include <Audio/AudioInputDevice.h>
#include <functional>
#include <vector>

namespace velmo::core {
class Scheduler;
} // namespace velmo::core

namespace velmo::app {

class AppModel;
class PreviewAudio;

// The screens of the main window, with the dialogs and the importer they share. The program and
// the snapshots build them alike and differ only in their environment. The model, the scheduler
// and the preview audio outlive the pages.
class ApplicationPages final : public ShellPages {
public:
    struct Environment {
        // The connect step's microphone preview.
        PreviewAudio& previewAudio;
        // What the connect step's Start does.
        ConnectView::StartLive startLive;
        // The microphones the settings offer, read each time the page is shown.
        std::function<std::vector<core::AudioInputDevice>()> inputDevices;
        // Whether the desktop shows tray icons.
        bool trayAvailable = false;
        // The application's one way to quit, which ends a live session first.
        std::function<void()> quit;
    };

    ApplicationPages(AppModel& model, core::Scheduler& mainThread, Environment environment);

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
    Environment environment_;
    DocumentImporter importer_;
    FileDialogDocumentChooser chooser_;
    MessageBoxDeletePrompt deletePrompt_;
};

} // namespace velmo::app
