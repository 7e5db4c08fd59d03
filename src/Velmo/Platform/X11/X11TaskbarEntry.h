#pragma once

class QWindow;

namespace velmo::app {

// Whether a window of ours has an entry in the desktop's taskbar (the EWMH skip-taskbar state).
// Main thread; nothing happens off the xcb platform or for a window that is not shown.
class X11TaskbarEntry {
public:
    X11TaskbarEntry() = delete;

    static void setShown(QWindow* window, bool shown);
};

} // namespace velmo::app
