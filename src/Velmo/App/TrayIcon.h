#pragma once

#include "App/MenuCommand.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <optional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;

// The tray item while the preference asks for one. Its menu is laid out again on every change
// and every second while a session is live, because some trays never say that it is about to
// open.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(AppModel& model, core::AppSettings& settings, std::function<void(MenuCommand)> onCommand,
             QObject* parent = nullptr);

    QMenu& menu() { return menu_; }
    // Why the tray item cannot be shown on this desktop, for its setting; none when it can.
    static std::optional<QString> unavailableReason();
    void rebuild();

private:
    void followLive();

    AppModel& model_;
    core::AppSettings& settings_;
    std::function<void(MenuCommand)> onCommand_;
    QMenu menu_;
    QSystemTrayIcon icon_;
    QTimer everySecond_;
};

} // namespace velmo::app
