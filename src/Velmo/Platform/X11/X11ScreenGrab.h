#pragma once

#include <QImage>
#include <QRect>
#include <xcb/xcb.h>

namespace velmo::app {

// One grab of the X screen's pixels. The request goes out on the main thread, on Qt's connection,
// so the server takes the picture before it handles any map request Qt sends afterwards; the
// answer (megabytes of pixels) is waited for and converted on a worker thread, so the main thread
// never waits for it. Move-only; the answer is taken at most once.
class X11ScreenGrab {
public:
    X11ScreenGrab() = default;
    X11ScreenGrab(X11ScreenGrab&& other) noexcept;
    X11ScreenGrab& operator=(X11ScreenGrab&& other) noexcept;
    X11ScreenGrab(const X11ScreenGrab&) = delete;
    X11ScreenGrab& operator=(const X11ScreenGrab&) = delete;
    ~X11ScreenGrab();

    // Asks for the pixels of `area` of the root window, in device pixels. Main thread. An empty
    // grab (whose image is null) without an X connection.
    static X11ScreenGrab request(const QRect& area);

    // Waits for the pixels. Null when the server refused or the screen's pixel format is not one
    // of the true-colour formats. Any thread.
    QImage take();

private:
    void discard();

    xcb_connection_t* connection_ = nullptr;
    xcb_get_image_cookie_t cookie_{};
    QSize size_;
    bool pending_ = false;
};

} // namespace velmo::app
