/*
 * Builds a fresh widget for each screen the shell asks for, wired to the model, the environment
 * and the shared dialogs and importer. The methods return widgets without a parent, so the caller
 * has to give them one or delete them. Two do more than construct: review() ties a page signal to
 * the model, and settings() assembles an environment of its own.
 */
#include "App/ApplicationPages.h"

#include "Model/AppModel.h"
#include "Screens/Backgrounds/BackgroundsView.h"
#include "Screens/Editor/SessionEditorView.h"
#include "Screens/Review/SessionReviewView.h"
#include "Screens/Sessions/SessionsListView.h"
#include "Screens/Settings/DesktopFolderOpener.h"
#include "Screens/Settings/SettingsView.h"
#include "Screens/SignIn/SignInView.h"

namespace velmo::app {

ApplicationPages::ApplicationPages(AppModel& model, core::Scheduler& mainThread, Environment environment)
    : model_(model), environment_(std::move(environment)), importer_(mainThread) {}

QWidget* ApplicationPages::signIn(AccountModel& account) {
    return new SignInView(account);
}

QWidget* ApplicationPages::connect(const core::Session& session) {
    return new ConnectView(model_, session, environment_.previewAudio, model_.clock(),
                           environment_.startLive);
}

QWidget* ApplicationPages::review(const core::Session& session) {
    auto* page = new SessionReviewView(model_, session);
    // Plain connect would find this class's own page method, hence the qualified call. The lambda
    // captures the model instead of this, so the connection does not depend on this object staying
    // alive.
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
    environment.trayAvailable = environment_.trayAvailable;
    environment.folders = std::make_shared<DesktopFolderOpener>();
    // Copied, not moved, out of environment_, so that a later settings page gets them too.
    environment.inputDevices = environment_.inputDevices;
    environment.quit = environment_.quit;
    return new SettingsView(model_, model_.settings(), model_.permissions(), std::move(environment));
}

} // namespace velmo::app
