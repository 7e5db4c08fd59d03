#pragma once

namespace velmo::app {

// What a menu item of the application does. The first group is the application's own; the
// rest act on the focused window or text field.
enum class MenuCommand {
    showAbout,
    openMainWindow,
    newSession,
    openSettings,
    toggleOverlay,
    endSession,
    togglePrivacy,
    toggleMeetingDetection,
    quit,
    hideWindow,
    closeWindow,
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
    minimize,
    zoom,
};

} // namespace velmo::app
