#pragma once

#include "Components/OverlayHost.h"

#include <QImage>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

// What the application model needs of the floating window of one live session. The window
// follows the session's own state (hidden, answers, chat) by itself.
class LiveOverlay {
public:
    virtual ~LiveOverlay() = default;

    virtual void show() = 0;
    // Takes the window down for good.
    virtual void close() = 0;
    // The display number (DisplayNumbers) of the screen the window is on.
    virtual std::optional<quint32> displayID() const = 0;
    virtual void moveToNextScreen() = 0;
    // Whether the window floats above all others and lets clicks through; where the desktop
    // cannot do that (Wayland) it is a normal window.
    virtual bool floats() const = 0;
    // The window's state for the diagnostic modes.
    virtual QVariantMap diagnostics() const = 0;
    // The window's content drawn now; null when it has none.
    virtual QImage snapshot() const = 0;
};

// Builds the overlay of a live session that has just been made; the session and the settings
// outlive the overlay.
using LiveOverlayFactory = std::function<std::unique_ptr<LiveOverlay>(
    core::LiveSession& live, core::AppSettings& settings, OverlayHost host)>;

} // namespace velmo::app
