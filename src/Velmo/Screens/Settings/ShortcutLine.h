#pragma once

#include "Services/HotkeyAction.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmo::app {

// One line of the settings' shortcut list: what it does, its keys, and whether the last
// registration could not grab its keys.
struct ShortcutLine {
    QString title;
    QStringList keys;
    bool inUseElsewhere = false;

    bool operator==(const ShortcutLine&) const = default;

    // The live actions, the overlay moves, then the chat row's own keys, which are never global.
    static QList<ShortcutLine> make(const QList<HotkeyAction>& unregistered);
};

} // namespace velmo::app
