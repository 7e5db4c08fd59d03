#pragma once

#include "App/MenuItem.h"

#include <QList>
#include <QString>

namespace velmo::app {

// The menu bar of the main window. Its shortcuts act only in our own window, so the command key
// of other desktops becomes Ctrl.
class MainMenu {
public:
    struct Menu {
        QString title;
        QList<MenuItem> items;
        bool operator==(const Menu&) const = default;
    };

    // The session's overlay and end items are enabled only while a session is live.
    static QList<Menu> menus(bool hasLiveSession);
};

} // namespace velmo::app
