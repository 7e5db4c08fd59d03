/*
 * Keeps the tray icon's menu in step with the application model and the settings. A change of
 * either lays the whole menu out again from a fresh state, while the passing seconds of a session
 * only rewrite the text of its line. A layout asked for while the menu is open is put off until it
 * has closed. Chosen entries go out through the one command callback.
 */
#include "App/TrayIcon.h"

#include "App/StatusMenu.h"
#include "Components/BrandImages.h"
#include "Model/AppModel.h"

namespace velmo::app {

TrayIcon::TrayIcon(AppModel& model, core::AppSettings& settings, std::function<void(MenuCommand)> onCommand,
                   QObject* parent)
    : QObject(parent), model_(model), settings_(settings), onCommand_(std::move(onCommand)) {
    icon_.setIcon(BrandImages::menuBarIcon());
    icon_.setToolTip(QStringLiteral("TalkZaffo"));
    icon_.setContextMenu(&menu_);
    connect(&menu_, &QMenu::aboutToShow, this, &TrayIcon::rebuild);
    // Queued: the chosen action is triggered after the menu has hidden.
    connect(
        &menu_, &QMenu::aboutToHide, this,
        [this] {
            // Set only when the last layout was skipped because the menu was open; otherwise the
            // menu is already up to date.
            if (laidOutWhileOpen_)
                rebuild();
        },
        Qt::QueuedConnection);
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click opens the window; the other ways of activating the icon are ignored
        // here.
        if (reason == QSystemTrayIcon::Trigger)
            onCommand_(MenuCommand::openMainWindow);
    });
    connect(&model_, &AppModel::liveChanged, this, &TrayIcon::followLive);
    connect(&settings_, &core::AppSettings::hideFromScreenShareChanged, this, &TrayIcon::rebuild);
    connect(&settings_, &core::AppSettings::detectMeetingsChanged, this, &TrayIcon::rebuild);
    // A session may already be live when the icon is made, and this also gives the menu its first
    // layout.
    followLive();
    icon_.show();
}

std::optional<QString> TrayIcon::unavailableReason() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return std::nullopt;
    return QStringLiteral("This desktop has no system tray.");
}

// Runs whenever the live session changes and connects to the state of the new one, since the
// connections belong to that state and not to the model.
void TrayIcon::followLive() {
    if (auto* live = model_.live()) {
        connect(&live->state(), &core::LiveState::isHiddenChanged, this, &TrayIcon::rebuild);
        connect(&live->state(), &core::LiveState::elapsedChanged, this, &TrayIcon::updateLiveLine);
    }
    rebuild();
}

std::optional<StatusMenu::Live> TrayIcon::live() const {
    if (const auto* live = model_.live())
        return StatusMenu::Live{live->state().session().displayTitle(), live->state().elapsed(),
                                live->state().isHidden()};
    return std::nullopt;
}

// Changes the text in place, which also works while the menu is open. The pointer is null when the
// current layout has no live line.
void TrayIcon::updateLiveLine() {
    if (const auto state = live(); state && liveLine_)
        liveLine_->setText(StatusMenu::liveLine(*state));
}

void TrayIcon::rebuild() {
    // Clearing an open menu closes it under the user's pointer.
    laidOutWhileOpen_ = menu_.isVisible();
    // The entries stay as they are, and the flag has the hide handler lay them out from the state
    // of that later moment.
    if (laidOutWhileOpen_)
        return;
    const StatusMenu::State state{.live = live(),
                                  .hideFromScreenShare = settings_.hideFromScreenShare(),
                                  .detectMeetings = settings_.detectMeetings()};
    menu_.clear();
    // Clearing deletes the actions the menu owns, this one among them, so the pointer must not
    // survive it.
    liveLine_ = nullptr;
    for (const auto& item : StatusMenu::items(state)) {
        if (item.isSeparator()) {
            menu_.addSeparator();
            continue;
        }
        auto* action = menu_.addAction(item.title);
        // Both texts come from the same snapshot and so agree. Reading the elapsed time again here
        // could give another second and miss the line.
        if (state.live && item.title == StatusMenu::liveLine(*state.live))
            liveLine_ = action;
        action->setEnabled(item.enabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        // The live line has no command and gets no connection. The command is copied into the
        // callback because the list of items is gone by the time of a click.
        if (const auto command = item.command)
            // Queued: the command may lay the menu out again, which deletes this action.
            connect(
                action, &QAction::triggered, this, [this, command = *command] { onCommand_(command); },
                Qt::QueuedConnection);
    }
}

} // namespace velmo::app
