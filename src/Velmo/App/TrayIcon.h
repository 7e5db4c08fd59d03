#pragma once

#include "App/MenuCommand.h"
#include "App/StatusMenu.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <optional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;

// The tray item while the preference asks for one. Its menu is laid out again on every change,
// because some trays never say that it is about to open; an open menu is left as it is until it
// closes. While a session is live the live line's text follows its elapsed time, in place. A click on
// the item brings the main window.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(AppModel& model, core::AppSettings& settings, std::function<void(MenuCommand)> onCommand,
             QObject* parent = nullptr);

    QMenu& menu() { return menu_; }
    QSystemTrayIcon& icon() { return icon_; }
    // Why the tray item cannot be shown on this desktop, for its setting; none when it can.
    static std::optional<QString> unavailableReason();
    void rebuild();

private:
    void followLive();
    void updateLiveLine();
    std::optional<StatusMenu::Live> live() const;

    AppModel& model_;
    core::AppSettings& settings_;
    std::function<void(MenuCommand)> onCommand_;
    QMenu menu_;
    QSystemTrayIcon icon_;
    QPointer<QAction> liveLine_;
    bool laidOutWhileOpen_ = false;
};

} // namespace velmo::app
