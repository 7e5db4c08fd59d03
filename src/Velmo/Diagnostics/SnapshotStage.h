#pragma once

#include "App/ApplicationPages.h"
#include "Components/ColorScheme.h"
#include "Diagnostics/SnapshotError.h"
#include "Model/AccountModel.h"
#include "Model/AppModel.h"
#include "Overlay/InputDeviceList.h"
#include "Screens/Connect/SilentPreviewAudio.h"

#include <QDir>
#include <QSize>
#include <QStringList>
#include <Runtime/EventLoopScheduler.h>
#include <Runtime/Expected.h>
#include <Settings/AppSettings.h>
#include <Settings/InMemoryStore.h>
#include <Speech/SpeechRecognizer.h>
#include <Storage/Database.h>
#include <memory>

namespace velmo::app {

// What the snapshot scenes are drawn from: in-memory preferences and database, application
// models over fakes (no key grabs, no sound server, the demo on-device engine), and the ways a
// scene frames its view. Writes each picture into the folder and keeps the names written.
class SnapshotStage {
public:
    SnapshotStage(const QDir& folder, std::shared_ptr<core::Database> database);
    ~SnapshotStage();

    core::AppSettings& settings() { return settings_; }
    const std::shared_ptr<core::Database>& database() const { return database_; }
    core::Scheduler& scheduler() { return scheduler_; }
    const core::Clock& clock() const;
    AppModel& model() { return *model_; }
    ApplicationPages& pages() { return *pages_; }
    const QStringList& names() const { return names_; }

    // The first application model, without an account, and its pages.
    void buildModel();
    // A further application model over the same preferences and database.
    std::unique_ptr<AppModel> makeModel(AccountModel* account);
    std::unique_ptr<AccountModel> makeAccount(std::optional<core::AuthSession> stored);

    // The painted desktop with the session's overlay on it.
    std::unique_ptr<QWidget> overlayStack(core::LiveSession& live);
    // The main window of `model` on `route`, with the application theme following the scheme.
    // The application's screens for the pictures: a connect step that opens no microphone and
    // starts nothing, and the settings of a desktop with a tray.
    std::unique_ptr<ApplicationPages> makePages(AppModel& model);
    std::unique_ptr<QWidget> shell(AppModel& model, ApplicationPages& pages, AppRoute route,
                                   ColorScheme scheme);
    // The view centred in a row over the window background.
    static std::unique_ptr<QWidget> overWindowBackground(QWidget* view);
    // The view inset by `inset` on every edge, over the painted desktop.
    static std::unique_ptr<QWidget> overDesktop(QWidget* view, int inset);

    core::Expected<void, SnapshotError> render(std::unique_ptr<QWidget> view, QSize size, ColorScheme scheme,
                                               const QString& name);

private:
    QDir folder_;
    core::EventLoopScheduler scheduler_;
    std::shared_ptr<core::InMemoryStore> store_;
    core::AppSettings settings_;
    std::shared_ptr<core::Database> database_;
    std::shared_ptr<const core::SpeechRecognizer> recognizer_;
    InputDeviceList devices_;
    std::unique_ptr<AppModel> model_;
    SilentPreviewAudio previewAudio_;
    std::unique_ptr<ApplicationPages> pages_;
    QStringList names_;
};

} // namespace velmo::app
