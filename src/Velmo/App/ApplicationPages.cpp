#include "App/ApplicationPages.h"

#include "App/AppModel.h"
#include "Screens/Backgrounds/BackgroundsView.h"
#include "Screens/Connect/ConnectView.h"
#include "Screens/Editor/SessionEditorView.h"
#include "Screens/Review/SessionReviewView.h"
#include "Screens/Sessions/SessionsListView.h"
#include "Screens/Settings/DesktopFolderOpener.h"
#include "Screens/Settings/SettingsView.h"
#include "Screens/SignIn/SignInView.h"

#include <Audio/AudioDevices.h>
#include <QPointer>
#include <QSystemTrayIcon>

namespace velmo::app {

ApplicationPages::ApplicationPages(AppModel& model, core::PulseContext& soundServer,
                                   core::Scheduler& mainThread, std::function<void()> quit)
    : model_(model), soundServer_(soundServer), quit_(std::move(quit)), importer_(mainThread),
      previewAudio_(soundServer, mainThread) {}

QWidget* ApplicationPages::signIn(AccountModel& account) {
    return new SignInView(account);
}

QWidget* ApplicationPages::connect(const core::Session& session) {
    auto start = [model = QPointer<AppModel>(&model_)](const QString& sessionID, bool captureAudio,
                                                       const std::optional<core::PracticeSetup>& practice,
                                                       std::function<void()> done) {
        if (model) {
            model->startLive(sessionID, captureAudio, practice, std::move(done));
        }
    };
    return new ConnectView(model_, session, previewAudio_, model_.clock(), std::move(start));
}

QWidget* ApplicationPages::review(const core::Session& session) {
    auto* page = new SessionReviewView(model_, session);
    QObject::connect(page, &SessionReviewView::endRequested, &model_,
                     [model = &model_] { model->endLive(); });
    return page;
}

QWidget* ApplicationPages::sessions() {
    return new SessionsListView(model_, deletePrompt_);
}

QWidget* ApplicationPages::editor() {
    return new SessionEditorView(model_, model_.settings(), 0, chooser_, importer_);
}

QWidget* ApplicationPages::backgrounds() {
    return new BackgroundsView(model_, importer_, chooser_);
}

QWidget* ApplicationPages::settings() {
    SettingsEnvironment environment;
    environment.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    environment.folders = std::make_shared<DesktopFolderOpener>();
    environment.inputDevices = [this] { return core::AudioDevices(soundServer_).inputDevices(); };
    environment.quit = quit_;
    return new SettingsView(model_, model_.settings(), model_.permissions(), std::move(environment));
}

} // namespace velmo::app
