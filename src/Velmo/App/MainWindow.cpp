/*
 * Sets up the main window around the shell and keeps its menus, colours and frame in step with the
 * model, the settings and the saved state. Menu commands are not carried out here but passed to
 * onCommand_. Actions that need a live session are collected while the menus are built, then
 * switched at each liveChanged. The frame is read back at construction and stored on each close.
 */
#include "App/MainWindow.h"

#include "App/MainMenu.h"
#include "Components/SchemePalette.h"
#include "Model/AppModel.h"
#include "Screens/Shell/ShellView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <Settings/KeyValueStore.h>

namespace velmo::app {

MainWindow::MainWindow(AppModel& model, core::AppSettings& settings, ShellPages& pages,
                       std::function<ColorScheme()> systemScheme, std::shared_ptr<core::KeyValueStore> store,
                       std::function<void(MenuCommand)> onCommand, QWidget* parent)
    : QMainWindow(parent), model_(model), settings_(settings), systemScheme_(std::move(systemScheme)),
      state_(std::move(store)), onCommand_(std::move(onCommand)) {
    setWindowTitle(QStringLiteral("TalkZaffo"));
    // Takes the member systemScheme_, since the parameter has been moved from. The shell has to
    // exist before applyAppearance(), which refreshes it.
    shell_ = new ShellView(model, settings, pages, systemScheme_, this);
    setCentralWidget(shell_);
    connect(shell_, &ShellView::endLiveRequested, &model_, [this] { model_.endLive(); });
    buildMenus();
    restoreFrame();
    applyAppearance();
    connect(&model_, &AppModel::liveChanged, this, &MainWindow::updateMenus);
    connect(&settings_, &core::AppSettings::appThemeChanged, this, &MainWindow::applyAppearance);
}

void MainWindow::buildMenus() {
    for (const auto& menu : MainMenu::menus(model_.live() != nullptr)) {
        auto* qmenu = menuBar()->addMenu(menu.title);
        for (const auto& item : menu.items) {
            if (item.isSeparator()) {
                qmenu->addSeparator();
                continue;
            }
            auto* action = qmenu->addAction(item.title);
            action->setShortcut(QKeySequence(item.shortcut));
            action->setEnabled(item.enabled);
            const auto command = *item.command;
            // Another command that depends on a live session has to be added here, or it keeps the
            // enabled state it had at construction.
            if (command == MenuCommand::toggleOverlay || command == MenuCommand::endSession)
                liveActions_.append(action);
            connect(action, &QAction::triggered, this, [this, command] { onCommand_(command); });
        }
    }
}

void MainWindow::updateMenus() {
    for (auto* action : liveActions_)
        action->setEnabled(model_.live() != nullptr);
}

void MainWindow::applyAppearance() {
    const ColorScheme scheme = resolvedScheme(settings_.appTheme(), systemScheme_());
    // Menus, pop-up lists and tool tips are windows of their own and take the application's
    // palette, not this window's.
    QApplication::setPalette(SchemePalette::palette(scheme));
    SchemePalette::apply(this, scheme);
    shell_->refreshScheme();
}

void MainWindow::restoreFrame() {
    const auto saved = QByteArray::fromBase64(state_.windowFrame().toLatin1());
    if (!saved.isEmpty() && restoreGeometry(saved))
        return;
    // Reached when no frame was saved or Qt rejects it. On a free area of 1920 by 1040 at the
    // origin, the 1000 by 690 window is centred at (460, 175).
    resize(defaultSize);
    if (const auto* screen = QGuiApplication::primaryScreen()) {
        auto frame = QRect(QPoint(), defaultSize);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::saveFrame() {
    state_.setWindowFrame(QString::fromLatin1(saveGeometry().toBase64()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Saved before the branch, so that both ways of closing store the frame.
    saveFrame();
    if (keptInTaskbar_) {
        event->ignore();
        if (!isMinimized())
            showMinimized();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // This also fires when the window is maximised or restored, so a receiver has to check
    // isMinimized() itself.
    if (event->type() == QEvent::WindowStateChange)
        emit minimizedChanged();
}

} // namespace velmo::app
