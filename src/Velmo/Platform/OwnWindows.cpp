#include "Platform/OwnWindows.h"

#include "Platform/X11/X11Windows.h"

#include <QGuiApplication>
#include <algorithm>

namespace velmo::app {

OwnWindows::Hold& OwnWindows::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = std::move(other.owner_);
    }
    return *this;
}

OwnWindows::Hold::~Hold() {
    release();
}

void OwnWindows::Hold::release() {
    if (owner_) {
        std::exchange(owner_, nullptr)->releaseHold();
    }
}

OwnWindows::OwnWindows(Provider windows) : windows_(std::move(windows)) {}

OwnWindows::Hold OwnWindows::hide() {
    if (holds_++ == 0) {
        focused_ = QGuiApplication::focusWindow();
    }
    // A hold taken while others are held also hides what was shown meanwhile.
    for (QWindow* window : windows_ ? windows_() : QList<QWindow*>{}) {
        if (window == nullptr || !window->isVisible() || window->visibility() == QWindow::Minimized) {
            continue;
        }
        const bool known = std::any_of(hidden_.begin(), hidden_.end(),
                                       [window](const Hidden& hidden) { return hidden.window == window; });
        if (known) {
            continue;
        }
        // The frame is looked up while the window is still mapped: a window manager takes it
        // down only after it has seen the unmap, and it shows our title until then.
        hidden_.push_back({window, X11Windows::topLevel(window->winId())});
        window->hide();
    }
    return Hold(shared_from_this());
}

bool OwnWindows::areOffScreen() const {
    return std::all_of(hidden_.begin(), hidden_.end(), [](const Hidden& hidden) {
        return X11Windows::isOffScreen(hidden.topLevel) &&
               (!hidden.window || X11Windows::isOffScreen(xcb_window_t(hidden.window->winId())));
    });
}

void OwnWindows::releaseHold() {
    if (--holds_ == 0) {
        restore();
    }
}

void OwnWindows::restore() {
    const std::vector<Hidden> hidden = std::move(hidden_);
    hidden_.clear();
    for (const Hidden& window : hidden) {
        if (window.window) {
            window.window->setVisible(true);
        }
    }
    if (focused_ && focused_->isVisible()) {
        focused_->requestActivate();
    }
    focused_.clear();
}

} // namespace velmo::app
