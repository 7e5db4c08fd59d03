/*
 * Makes a new widget for each page the shell asks for, all over the same model and over helpers
 * that this object holds and shares between the pages. The widgets are created without a parent,
 * so the caller has to take them over.
 */
#include "Diagnostics/SnapshotPages.h"

#include "App/AppModel.h"
#include "Screens/Backgrounds/BackgroundsView.h"
#include "Screens/Connect/ConnectView.h"
#include "Screens/Editor/SessionEditorView.h"
#include "Screens/Review/SessionReviewView.h"
#include "Screens/Sessions/SessionsListView.h"
#include "Screens/Settings/DesktopFolderOpener.h"
#include "Screens/Settings/SettingsView.h"
#include "Screens/SignIn/SignInView.h"

namespace velmo::app {

SnapshotPages::SnapshotPages(AppModel& model, core::Scheduler& mainThread)
    : model_(model), importer_(mainThread) {}

QWidget* SnapshotPages::signIn(AccountModel& account) {
    return new SignInView(account);
}

QWidget* SnapshotPages::connect(const core::Session& session) {
    // Takes the place of starting a session: it ignores the choices and reports completion at
    // once. The test is needed because calling an empty std::function throws.
    auto start = [](const QString&, bool, const std::optional<core::PracticeSetup>&,
                    std::function<void()> done) {
        if (done) {
            done();
        }
    };
    return new ConnectView(model_, session, previewAudio_, model_.clock(), std::move(start));
}

QWidget* SnapshotPages::review(const core::Session& session) {
    return new SessionReviewView(model_, session);
}

QWidget* SnapshotPages::sessions() {
    return new SessionsListView(model_, deletePrompt_);
}

QWidget* SnapshotPages::editor() {
    return new SessionEditorView(model_, model_.settings(), 0, chooser_, importer_);
}

QWidget* SnapshotPages::backgrounds() {
    return new BackgroundsView(model_, importer_, chooser_);
}

QWidget* SnapshotPages::settings() {
    SettingsEnvironment environment;
    // The pictures show the page of a desktop with a tray.
    environment.trayAvailable = true;
    environment.folders = std::make_shared<DesktopFolderOpener>();
    // With no devices listed, the page does not depend on the microphones of the machine it is
    // drawn on.
    environment.inputDevices = [] { return std::vector<core::AudioInputDevice>(); };
    environment.quit = [] {};
    return new SettingsView(model_, model_.settings(), model_.permissions(), std::move(environment));
}

} // namespace velmo::app
