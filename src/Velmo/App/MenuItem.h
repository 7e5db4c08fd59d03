#pragma once

#include "App/MenuCommand.h"

#include <QString>
#include <optional>

namespace velmo::app {

// One entry of a menu as the menu builders lay it out: a separator, or a titled item.
struct MenuItem {
    QString title;
    // None for a separator and for the disabled live line.
    std::optional<MenuCommand> command;
    // Portable key text ("Ctrl+N"); empty for none.
    QString shortcut;
    bool enabled = true;
    // Shows a check mark that follows `checked`.
    bool checkable = false;
    bool checked = false;

    bool isSeparator() const { return title.isEmpty(); }
    static MenuItem separator() { return {}; }
    static MenuItem item(QString title, std::optional<MenuCommand> command, QString shortcut = {}) {
        MenuItem item;
        item.title = std::move(title);
        item.command = command;
        item.shortcut = std::move(shortcut);
        return item;
    }
    bool operator==(const MenuItem&) const = default;
};

} // namespace velmo::app
