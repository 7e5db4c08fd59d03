#pragma once

#include "App/ApplicationPages.h"
#include "App/LaunchStores.h"
#include "App/MainWindow.h"
#include "App/MeetingPromptController.h"
#include "App/MenuCommand.h"
#include "App/Termination.h"
#include "Screens/Connect/DevicePreviewAudio.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QMessageBox;

namespace velmo::core {
class AppSettings;
class KeyValueStore;
} // namespace velmo::core

namespace velmo::app {

class AccountModel;
class AppModel;

class ProductServices;
class TrayIcon;

// The application around the model: opens the database and the preferences, builds the model,
// the main window, the tray item and the meeting prompt, serves the model's window callbacks and
// the menus' commands, and is the one way to quit.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    AppDelegate(ProductServices& services, LaunchStores stores, QObject* parent = nullptr);
    ~AppDelegate() override;

    // False when the database could not be opened: the alert is shown and `finished` follows
    // with a non-zero status once it is dismissed.
    bool launch();
    void showMainWindow();
    // Ends a live session first (Termination), then finishes with status 0.
    void quit();
    void perform(MenuCommand command);
    // Keeps what a checkpoint of the desktop session asks for: the window's frame and the
    // preferences. A live session goes on.
    void saveState();

    AppModel* model() const { return model_.get(); }
    MainWindow* mainWindow() const { return window_; }

signals:
    void finished(int status);

private:
    void showDatabaseAlert(const QString& description);
    void followPreferences();
    void updateTray();
    void updateTaskbarEntry();
    void updateMeetingPrompt(const std::optional<QString>& appName);
    void showAbout();
    void performEditCommand(MenuCommand command);

    ProductServices& services_;
    LaunchStores stores_;
    std::shared_ptr<core::KeyValueStore> store_;
    std::unique_ptr<AccountModel> account_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<DevicePreviewAudio> previewAudio_;
    std::unique_ptr<ApplicationPages> pages_;
    QPointer<MainWindow> window_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<MeetingPromptController> meetingPrompt_;
    QPointer<QMessageBox> alert_;
    std::unique_ptr<Termination> termination_;
};

} // namespace velmo::app
