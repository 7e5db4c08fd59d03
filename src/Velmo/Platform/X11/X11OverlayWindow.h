#pragma once

#include <QList>
#include <QRect>
#include <QtGui/qwindowdefs.h>
#include <optional>
#include <xcb/xcb.h>

namespace velmo::app {

// What the floating overlay needs of the X server, on Qt's own connection: the input and bounding
// shapes that let clicks through and cut the panel to its pieces, raising it above every other
// window, giving it the keyboard, and the facts the diagnostics report. Shapes are in X pixels
// relative to the window. Main thread; without an X
// connection every call does nothing and every question has no answer.
class X11OverlayWindow {
public:
    X11OverlayWindow() = delete;

    static bool isAvailable();
    // The input region: these rectangles, or the whole window when nothing is given.
    static void setInputRegion(WId window, const std::optional<QList<QRect>>& rects);
    // The visible region: these rectangles, or the whole window when nothing is given.
    static void setBoundingRegion(WId window, const std::optional<QList<QRect>>& rects);
    // The number of rectangles in the window's input region.
    static std::optional<int> inputRectangleCount(WId window);
    // A compositor runs: the selection _NET_WM_CM_S0 of the default screen has an owner.
    static bool hasCompositor();
    static bool isOverrideRedirect(WId window);
    // No mapped child of the root lies above the window but those in `ignored` (children of the
    // root too).
    static bool isTopmost(WId window, const QList<xcb_window_t>& ignored = {});
    // Puts the window above all its siblings.
    static void raise(WId window);
    // Gives the window the keyboard focus.
    static void focus(WId window);
    static std::optional<int> depth(WId window);
    // Asks the server to report windows being stacked, mapped or moved on the root, keeping the
    // events Qt selected there already.
    static void watchStacking();
};

} // namespace velmo::app
