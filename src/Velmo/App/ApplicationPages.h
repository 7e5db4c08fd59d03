#pragma once

#include "App/FileDialogDocumentChooser.h"
#include "Screens/Connect/DevicePreviewAudio.h"
#include "Screens/Sessions/MessageBoxDeletePrompt.h"
#include "Screens/Shell/ShellPages.h"
#include "Services/DocumentImporter.h"

#include <functional>

namespace velmo::core {
class PulseContext;
class Scheduler;
} // namespace velmo::core

namespace velmo::app {

class AppModel;

// The screens of the main window, as the application builds them, with the dialogs, the
// importer and the microphone preview they share. The model, the sound server and the scheduler
// outlive it.
class ApplicationPages final : public ShellPages {
public:
    // `quit` is the application's one way to quit, which ends a live session first.
    ApplicationPages(AppModel& model, core::PulseContext& soundServer, core::Scheduler& mainThread,
                     std::function<void()> quit);

    QWidget* signIn(AccountModel& account) override;
    QWidget* connect(const core::Session& session) override;
    QWidget* review(const core::Session& session) override;
    QWidget* sessions() override;
    QWidget* editor() override;
    QWidget* backgrounds() override;
    QWidget* settings() override;

private:
    AppModel& model_;
    core::PulseContext& soundServer_;
    std::function<void()> quit_;
    DocumentImporter importer_;
    FileDialogDocumentChooser chooser_;
    DevicePreviewAudio previewAudio_;
    MessageBoxDeletePrompt deletePrompt_;
};

} // namespace velmo::app
