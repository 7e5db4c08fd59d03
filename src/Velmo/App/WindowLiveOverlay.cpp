/*
 * Adapts the overlay window controller to the LiveOverlay interface. The constructor builds the
 * controller over the session's pieces and sets up its context with the shortcuts and the system
 * colour scheme; after that, calls are passed on to the controller. Only the screen number and the
 * snapshot are worked out here.
 */
#include "App/WindowLiveOverlay.h"

#include "Overlay/LiveOverlayPieces.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/OverlayPanel.h"
#include "Overlay/OverlayRootView.h"
#include "Overlay/OverlayWindowController.h"
#include "Services/DisplayNumbers.h"

#include <QGuiApplication>
#include <QScreen>

namespace velmo::app {

WindowLiveOverlay::WindowLiveOverlay(core::LiveSession& live, core::AppSettings& settings, OverlayHost host,
                                     InputDeviceList& devices, const HotkeyManager* hotkeys,
                                     const SystemColorScheme& systemScheme)
    : controller_(std::make_unique<OverlayWindowController>(live, settings, std::move(host),
                                                            LiveOverlayPieces(live, devices), desktop_)) {
    OverlayContext& context = controller_->context();
    // The scheme is set once by hand because the signal only reports later changes. With the
    // context as receiver, the connection ends when the context is destroyed.
    context.setShortcuts(hotkeys);
    context.setSystemScheme(systemScheme.scheme());
    QObject::connect(&systemScheme, &SystemColorScheme::schemeChanged, &context,
                     &OverlayContext::setSystemScheme);
}

// Defined here, where OverlayWindowController is a complete type, as deleting it through
// unique_ptr requires.
WindowLiveOverlay::~WindowLiveOverlay() = default;

void WindowLiveOverlay::show() {
    controller_->show();
}

void WindowLiveOverlay::close() {
    controller_->close();
}

std::optional<quint32> WindowLiveOverlay::displayID() const {
    const auto name = controller_->displayID();
    if (!name) {
        return std::nullopt;
    }
    // The controller names its screen by a string; a name that matches no connected screen gives
    // no number.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == *name) {
            return DisplayNumbers::of(*screen);
        }
    }
    return std::nullopt;
}

void WindowLiveOverlay::moveToNextScreen() {
    controller_->moveToNextScreen();
}

bool WindowLiveOverlay::floats() const {
    return controller_->isFloating();
}

QVariantMap WindowLiveOverlay::diagnostics() const {
    return controller_->diagnostics();
}

QImage WindowLiveOverlay::snapshot() const {
    OverlayPanel* panel = controller_->panel();
    return panel && panel->isVisible() ? panel->grab().toImage() : QImage();
}

} // namespace velmo::app
