/*
 * Lays out the tray menu as plain data, without touching any widget, so the same state gives the
 * same entries. The caller turns them into actions and sends the commands on.
 */
#include "App/StatusMenu.h"

#include <Export/SessionExporter.h>

namespace velmo::app {

// The tray icon finds this line among the entries by comparing titles, so the item must carry
// exactly this text.
QString StatusMenu::liveLine(const Live& live) {
    return QStringLiteral("Live: ") + live.displayTitle + QStringLiteral(" · ") +
           core::SessionExporter::formatDuration(live.elapsed);
}

QList<MenuItem> StatusMenu::items(const State& state) {
    auto checked = [](QString title, MenuCommand command, bool on) {
        auto item = MenuItem::item(std::move(title), command);
        item.checkable = true;
        item.checked = on;
        return item;
    };
    QList<MenuItem> items{
        MenuItem::item(QStringLiteral("Open TalkZaffo"), MenuCommand::openMainWindow),
        MenuItem::item(QStringLiteral("New Session…"), MenuCommand::newSession),
        MenuItem::separator(),
    };
    // The live block brings its own closing separator, so no two separators meet without it: 8
    // entries with no session, 12 with one.
    if (state.live) {
        // With no command and disabled, the line is there only to be read.
        auto line = MenuItem::item(liveLine(*state.live), std::nullopt);
        line.enabled = false;
        items.append(line);
        // The title names what a click will do, so a hidden overlay offers to show it; the command
        // is the same either way.
        items.append(MenuItem::item(state.live->overlayHidden ? QStringLiteral("Show Overlay")
                                                              : QStringLiteral("Hide Overlay"),
                                    MenuCommand::toggleOverlay));
        items.append(MenuItem::item(QStringLiteral("End Session"), MenuCommand::endSession));
        items.append(MenuItem::separator());
    }
    // Shows the preference only: X11 cannot keep a window out of screen sharing.
    auto privacy = checked(QStringLiteral("Hide from Screen Sharing"), MenuCommand::togglePrivacy,
                           state.hideFromScreenShare);
    privacy.enabled = false;
    items.append(privacy);
    items.append(checked(QStringLiteral("Meeting Detection"), MenuCommand::toggleMeetingDetection,
                         state.detectMeetings));
    items.append(MenuItem::separator());
    items.append(MenuItem::item(QStringLiteral("Settings…"), MenuCommand::openSettings));
    items.append(MenuItem::item(QStringLiteral("Quit TalkZaffo"), MenuCommand::quit));
    return items;
}

} // namespace velmo::app
