/*
 * Wires the model to the desktop: launch() builds the pieces in dependency order, and after that
 * control arrives from two sides. The model's signals ask for the window or the meeting prompt,
 * and the tray, the window and the pages call back into perform() or quit(). The tray and taskbar
 * states are worked out afresh from the preferences and the window on each change, so the handlers
 * carry no state of their own. The model exists only after a successful launch(), which most
 * methods rely on.
 */
#include "App/AppDelegate.h"

#include "App/MainWindow.h"
#include "App/ProductServices.h"
#include "App/TrayIcon.h"
#include "Components/SystemColorScheme.h"
#include "Model/AccountModel.h"
#include "Model/AppModel.h"
#include "Platform/X11/X11TaskbarEntry.h"

#include <Account/FileAuthSessionStore.h>
#include <Audio/AudioDevices.h>
#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <Runtime/SystemClock.h>
#include <Storage/Database.h>

namespace velmo::app {

AppDelegate::AppDelegate(ProductServices& services, LaunchStores stores, QObject* parent)
    : QObject(parent), services_(services), stores_(std::move(stores)) {}

// The frame is saved first, while the window still exists. The window, tray item, prompt and
// termination then go before the model, because the window, the tray item and the termination were
// built on a reference to it. The account is a member and outlives this body, so the raw pointer
// the model was given stays valid until the model is gone.
AppDelegate::~AppDelegate() {
    if (window_)
        window_->saveFrame();
    delete window_;
    tray_.reset();
    meetingPrompt_.reset();
    termination_.reset();
    model_.reset();
}

// Nothing but the alert is built when the database fails to open, so model_, pages_ and
// termination_ stay null. showMainWindow() and quit() check for that state.
bool AppDelegate::launch() {
    auto opened = stores_.openDatabase();
    if (!opened) {
        showDatabaseAlert(opened.error());
        return false;
    }
    const std::shared_ptr<core::Database> database = *opened;
    store_ = stores_.store;
    auto& settings = *stores_.settings;
    const auto config =
        core::AppConfig::load(core::AppConfig::defaultResourceDirectory(), core::AppConfig::userFile());
    // A direct key takes the place of signing in, so no account is made beside one. Without a key
    // and without a configured cloud account_ also stays null, and the model is handed a null
    // pointer.
    if (!stores_.directKey && config.cloud.isConfigured()) {
        account_ = std::make_unique<AccountModel>(
            config.cloud,
            std::shared_ptr<core::AuthSessionStore>(
                core::FileAuthSessionStore::standard(config.cloud, services_.scheduler())),
            services_.scheduler(), core::SystemClock::shared());
    }
    model_ = std::make_unique<AppModel>(
        services_.modelServices(settings, store_, database, config, account_.get(), stores_.directKey));
    // The model is the context object of these connections as well as the sender, so they end with
    // it.
    QObject::connect(model_.get(), &AppModel::mainWindowWanted, model_.get(), [this] { showMainWindow(); });
    QObject::connect(model_.get(), &AppModel::mainWindowHideWanted, model_.get(), [this] {
        if (window_)
            window_->hide();
    });
    QObject::connect(model_.get(), &AppModel::windowPrivacyWanted, model_.get(), [this] {
        // X11 cannot keep a window out of screen sharing; only a shown prompt is rebuilt.
        if (model_->detectedMeetingApp())
            updateMeetingPrompt(model_->detectedMeetingApp());
    });
    QObject::connect(model_.get(), &AppModel::meetingPromptWanted, model_.get(),
                     [this](const std::optional<QString>& appName) { updateMeetingPrompt(appName); });
    previewAudio_ = std::make_unique<DevicePreviewAudio>(services_.soundServer(), services_.scheduler());
    pages_ = std::make_unique<ApplicationPages>(
        *model_, services_.scheduler(),
        ApplicationPages::Environment{
            .previewAudio = *previewAudio_,
            .startLive =
                [model = QPointer<AppModel>(model_.get())](const QString& sessionID, bool captureAudio,
                                                           const std::optional<core::PracticeSetup>& practice,
                                                           std::function<void()> done) {
                    // The pages may call this after the model has been destroyed; the QPointer is
                    // null by then, and neither the start nor `done` runs.
                    if (model) {
                        model->startLive(sessionID, captureAudio, practice, std::move(done));
                    }
                },
            .inputDevices =
                [&soundServer = services_.soundServer()] {
                    // The devices are listed anew at each call, whereas trayAvailable below is
                    // read once, at launch.
                    return core::AudioDevices(soundServer).inputDevices();
                },
            .trayAvailable = QSystemTrayIcon::isSystemTrayAvailable(),
            .quit = [this] { quit(); },
        });
    termination_ = std::make_unique<Termination>(*model_, services_.scheduler());
    connect(termination_.get(), &Termination::finished, this, [this] { emit finished(0); });
    // The prompt handler connected above uses this pointer unchecked, so it has to be set before
    // launch() returns to the event loop and the model can report a meeting.
    meetingPrompt_ = std::make_unique<MeetingPromptController>(services_.scheduler());
    // The tray is settled before the window appears, because the window's taskbar entry depends on
    // whether there is a tray item.
    followPreferences();
    showMainWindow();
    return true;
}

void AppDelegate::showDatabaseAlert(const QString& description) {
    alert_ = new QMessageBox(QMessageBox::Critical, QStringLiteral("TalkZaffo"),
                             QStringLiteral("TalkZaffo could not open its database"), QMessageBox::Ok);
    alert_->setInformativeText(description +
                               QStringLiteral("\n\nCheck that your data folder is writable, then open "
                                              "TalkZaffo again."));
    // The box deletes itself once closed, and the QPointer in alert_ then becomes null, so nothing
    // here has to free it.
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::finished, this, [this] { emit finished(1); });
    // open() returns at once instead of running a nested event loop; launch() can report false
    // while the alert is still on screen.
    alert_->open();
}

void AppDelegate::followPreferences() {
    auto& settings = model_->settings();
    // Applied on the next turn, after the change that caused them.
    connect(&settings, &core::AppSettings::showMenuBarIconChanged, this, &AppDelegate::updateTray,
            Qt::QueuedConnection);
    connect(&settings, &core::AppSettings::showDockIconChanged, this, &AppDelegate::updateTaskbarEntry,
            Qt::QueuedConnection);
    connect(&services_.systemScheme(), &SystemColorScheme::schemeChanged, this, [this] {
        if (window_)
            window_->applyAppearance();
    });
    // The connections above react only to changes, so the stored preference has to be applied once
    // by hand. There is no window yet at launch, and the taskbar part of this call returns early.
    updateTray();
}

// Brings the tray item in line with the preference. An item that is already there is kept, so
// repeated calls don't recreate it, and a desktop without a usable tray counts as the preference
// being off.
void AppDelegate::updateTray() {
    const bool wanted = model_->settings().showMenuBarIcon() && !TrayIcon::unavailableReason();
    if (wanted && !tray_)
        tray_ = std::make_unique<TrayIcon>(*model_, model_->settings(),
                                           [this](MenuCommand command) { perform(command); });
    else if (!wanted)
        tray_.reset();
    // Gaining or losing the tray item changes whether the taskbar entry is the only way back to
    // the window.
    updateTaskbarEntry();
}

void AppDelegate::updateTaskbarEntry() {
    if (!window_)
        return;
    // Without a taskbar entry or a tray item nothing but a second launch would bring a minimised
    // or closed window back, so then it keeps its entry while minimised.
    const bool onlyWayBack = !model_->settings().showDockIcon() && !tray_;
    // With the dock icon off and no tray item, the entry shows while the window is minimised and
    // goes when it is restored. With the dock icon off and a tray item present, it stays hidden in
    // both states.
    window_->setKeptInTaskbar(onlyWayBack);
    X11TaskbarEntry::setShown(window_->windowHandle(),
                              model_->settings().showDockIcon() || (onlyWayBack && window_->isMinimized()));
}

void AppDelegate::showMainWindow() {
    if (!model_)
        return;
    // The window is built on first use and kept when hidden. The QPointer turns null if the window
    // is destroyed, and the next call then builds another.
    if (!window_) {
        window_ = new MainWindow(
            *model_, model_->settings(), *pages_, [this] { return services_.systemScheme().scheme(); },
            store_, [this](MenuCommand command) { perform(command); });
        connect(window_, &MainWindow::minimizedChanged, this, &AppDelegate::updateTaskbarEntry);
    }
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    // Comes after show(), which creates the native window that windowHandle() refers to.
    updateTaskbarEntry();
}

// No name closes the prompt. A name shows it with the privacy preference as it is now, which is
// why a privacy change calls this again for a prompt that is up.
void AppDelegate::updateMeetingPrompt(const std::optional<QString>& appName) {
    if (!appName) {
        meetingPrompt_->close();
        return;
    }
    meetingPrompt_->show(
        *appName, model_->settings().hideFromScreenShare(),
        [this] { model_->startSessionForDetectedMeeting(); }, [this] { model_->dismissMeetingPrompt(); });
}

void AppDelegate::quit() {
    // Without a successful launch there is no live session to end, so the application finishes at
    // once.
    if (!termination_) {
        emit finished(0);
        return;
    }
    termination_->request();
}

void AppDelegate::saveState() {
    if (window_)
        window_->saveFrame();
    services_.savePreferences();
}

void AppDelegate::showAbout() {
    auto* about = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About TalkZaffo"),
                                  QStringLiteral("TalkZaffo"), QMessageBox::Ok, window_);
    about->setInformativeText(QStringLiteral("Your friendly companion for interviews and live calls."));
    about->setAttribute(Qt::WA_DeleteOnClose);
    // The box doesn't block the main window, and each command opens a new one that deletes itself
    // on closing.
    about->setWindowModality(Qt::NonModal);
    about->show();
}

// Sends the command to the focused widget by slot name, so one path serves line edits, text edits
// and custom widgets alike. A widget without such a slot ignores the command: invokeMethod fails
// and its result is not used.
void AppDelegate::performEditCommand(MenuCommand command) {
    auto* focus = QApplication::focusWidget();
    if (!focus)
        return;
    static const std::pair<MenuCommand, const char*> editSlots[] = {
        {MenuCommand::undo, "undo"}, {MenuCommand::redo, "redo"},   {MenuCommand::cut, "cut"},
        {MenuCommand::copy, "copy"}, {MenuCommand::paste, "paste"}, {MenuCommand::selectAll, "selectAll"},
    };
    for (const auto& [candidate, slot] : editSlots)
        if (candidate == command)
            QMetaObject::invokeMethod(focus, slot);
}

// Uses the model unchecked, so it may be called only after a successful launch(). Hiding acts on
// the main window, while close, minimise and zoom act on whichever window is active, such as the
// About box.
void AppDelegate::perform(MenuCommand command) {
    auto& settings = model_->settings();
    switch (command) {
    case MenuCommand::showAbout:
        return showAbout();
    case MenuCommand::openMainWindow:
        // Opening the main window leaves the settings page for the session list; from another
        // page, the route stays as it was.
        if (std::holds_alternative<route::Settings>(model_->route()))
            model_->setRoute(route::Sessions{});
        return showMainWindow();
    case MenuCommand::newSession:
        // The route is set before the window is shown, so it appears on the right page.
        model_->beginNewSession(core::SessionKind::interview, QString());
        return showMainWindow();
    case MenuCommand::openSettings:
        model_->setRoute(route::Settings{});
        return showMainWindow();
    case MenuCommand::toggleOverlay:
        if (auto* live = model_->live())
            live->toggleHidden();
        return;
    case MenuCommand::endSession:
        return model_->endLive();
    case MenuCommand::togglePrivacy:
        return settings.setHideFromScreenShare(!settings.hideFromScreenShare());
    case MenuCommand::toggleMeetingDetection:
        return settings.setDetectMeetings(!settings.detectMeetings());
    case MenuCommand::quit:
        return quit();
    case MenuCommand::hideWindow:
        if (window_)
            window_->hide();
        return;
    case MenuCommand::closeWindow:
        if (auto* active = QApplication::activeWindow())
            active->close();
        return;
    case MenuCommand::minimize:
        if (auto* active = QApplication::activeWindow())
            active->showMinimized();
        return;
    case MenuCommand::zoom:
        if (auto* active = QApplication::activeWindow())
            active->isMaximized() ? active->showNormal() : active->showMaximized();
        return;
    case MenuCommand::undo:
    case MenuCommand::redo:
    case MenuCommand::cut:
    case MenuCommand::copy:
    case MenuCommand::paste:
    case MenuCommand::selectAll:
        return performEditCommand(command);
    }
}

} // namespace velmo::app
