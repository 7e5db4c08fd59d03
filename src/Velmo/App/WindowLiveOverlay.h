#pragma once

#include "Components/SystemColorScheme.h"
#include "Model/LiveOverlay.h"
#include "Platform/SystemOverlayDesktop.h"

#include <memory>

namespace velmo::app {

class HotkeyManager;
class InputDeviceList;
class OverlayWindowController;

// The overlay of a live session as the floating window of the overlay controller, with the
// session's real pieces.
class WindowLiveOverlay final : public LiveOverlay {
public:
    // The session, the settings and the device list outlive the overlay. The overlay names the
    // global shortcuts that `hotkeys` has registered, and its automatic theme follows the
    // application's `systemScheme`, which outlives it too.
    WindowLiveOverlay(core::LiveSession& live, core::AppSettings& settings, OverlayHost host,
                      InputDeviceList& devices, const HotkeyManager* hotkeys,
                      const SystemColorScheme& systemScheme);
    ~WindowLiveOverlay() override;

    void show() override;
    void close() override;
    std::optional<quint32> displayID() const override;
    void moveToNextScreen() override;
    bool floats() const override;
    QVariantMap diagnostics() const override;
    QImage snapshot() const override;

private:
    SystemOverlayDesktop desktop_;
    std::unique_ptr<OverlayWindowController> controller_;
};

} // namespace velmo::app
