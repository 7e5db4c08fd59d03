/*
 * Builds the entries of the shortcut list, following the order of the two action tables and
 * marking the actions found in the unregistered list.
 */
#include "Screens/Settings/ShortcutLine.h"

namespace velmo::app {

QList<ShortcutLine> ShortcutLine::make(const QList<HotkeyAction>& unregistered) {
    QList<ShortcutLine> lines;
    for (const auto* actions : {&liveActions(), &moveActions()})
        for (const HotkeyAction action : *actions)
            lines.append({app::title(action), {display(action)}, unregistered.contains(action)});
    // These keys belong to no HotkeyAction that could be looked up, so inUseElsewhere keeps its
    // default of false.
    lines.append(
        {QStringLiteral("Send chat message / close chat"), {QStringLiteral("↵"), QStringLiteral("Esc")}});
    return lines;
}

} // namespace velmo::app
