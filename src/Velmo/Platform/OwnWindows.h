#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace velmo::app {

// The application's own windows (the overlay, the main window, the meeting prompt), which its
// screenshots must not show: X11 cannot leave windows out of a grab, so they are hidden for the
// moment of the grab and then shown again as they were, the focused one focused again.
// The application gives the set of windows; screen capturers share one instance. Main thread.
class OwnWindows : public std::enable_shared_from_this<OwnWindows> {
public:
    using Provider = std::function<QList<QWindow*>()>;

    // While a hold lives, the windows stay hidden; they come back when the last one goes.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept = default;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();

        void release();

    private:
        friend class OwnWindows;
        explicit Hold(std::shared_ptr<OwnWindows> owner) : owner_(std::move(owner)) {}

        std::shared_ptr<OwnWindows> owner_;
    };

    explicit OwnWindows(Provider windows);

    // Hides every window of the set that is on screen now (minimised ones are not).
    Hold hide();
    // Whether the holds have hidden any window.
    bool hidesAny() const { return !hidden_.empty(); }
    // True when the X server shows none of the hidden windows nor their window-manager frames.
    bool areOffScreen() const;

private:
    struct Hidden {
        QPointer<QWindow> window;
        xcb_window_t topLevel = XCB_WINDOW_NONE;
    };

    void releaseHold();
    void restore();

    Provider windows_;
    std::vector<Hidden> hidden_;
    QPointer<QWindow> focused_;
    int holds_ = 0;
};

} // namespace velmo::app
