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
    everySecond_.setInterval(1000);
    connect(&everySecond_, &QTimer::timeout, this, &TrayIcon::rebuild);
    connect(&menu_, &QMenu::aboutToShow, this, &TrayIcon::rebuild);
    connect(&model_, &AppModel::liveChanged, this, &TrayIcon::followLive);
    connect(&settings_, &core::AppSettings::hideFromScreenShareChanged, this, &TrayIcon::rebuild);
    connect(&settings_, &core::AppSettings::detectMeetingsChanged, this, &TrayIcon::rebuild);
    followLive();
    icon_.show();
}

std::optional<QString> TrayIcon::unavailableReason() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return std::nullopt;
    return QStringLiteral("This desktop has no system tray.");
}

void TrayIcon::followLive() {
    if (auto* live = model_.live()) {
        connect(&live->state(), &core::LiveState::isHiddenChanged, this, &TrayIcon::rebuild);
        everySecond_.start();
    } else {
        everySecond_.stop();
    }
    rebuild();
}

void TrayIcon::rebuild() {
    StatusMenu::State state{.live = std::nullopt,
                            .hideFromScreenShare = settings_.hideFromScreenShare(),
                            .detectMeetings = settings_.detectMeetings()};
    if (const auto* live = model_.live())
        state.live = StatusMenu::Live{live->state().session().displayTitle(), live->state().elapsed(),
                                      live->state().isHidden()};
    menu_.clear();
    for (const auto& item : StatusMenu::items(state)) {
        if (item.isSeparator()) {
            menu_.addSeparator();
            continue;
        }
        auto* action = menu_.addAction(item.title);
        action->setEnabled(item.enabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        if (const auto command = item.command)
            // Queued: the command may lay the menu out again, which deletes this action.
            connect(
                action, &QAction::triggered, this, [this, command = *command] { onCommand_(command); },
                Qt::QueuedConnection);
    }
}

} // namespace velmo::app
