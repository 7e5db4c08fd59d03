/*
 * Gives the overlay's pieces one place to read from and one to send commands to. Commands are
 * written to the settings, and zoom and theme changes come back through the settings' own signals,
 * which the constructor turns into metricsChanged and schemeChanged.
 */
#include "Overlay/OverlayContext.h"

#include "Services/HotkeyAction.h"
#include "Services/HotkeyManager.h"

#include <Settings/AppSettings.h>
#include <Settings/OverlayTuning.h>

namespace velmo::app {

OverlayContext::OverlayContext(core::AppSettings& settings, OverlayHost host, QObject* parent)
    : QObject(parent), settings_(settings), host_(std::move(host)), metrics_(settings.zoom()) {
    connect(&settings_, &core::AppSettings::zoomChanged, this, [this] {
        // The metrics are replaced before the signal, because listeners read metrics() as soon as
        // they hear it.
        metrics_ = Metrics(settings_.zoom());
        emit metricsChanged();
    });
    connect(&settings_, &core::AppSettings::overlayThemeChanged, this, &OverlayContext::schemeChanged);
}

void OverlayContext::setShortcuts(const HotkeyManager* hotkeys) {
    if (hotkeys_) {
        disconnect(hotkeys_, nullptr, this, nullptr);
    }
    hotkeys_ = hotkeys;
    // Remembers that a manager was given, since hotkeys_ turns null when the manager is destroyed
    // and would then look as if none had been set. With none set keysOf() names each shortcut;
    // with a destroyed one it names none.
    followsShortcuts_ = hotkeys != nullptr;
    if (hotkeys) {
        connect(hotkeys, &HotkeyManager::registeredChanged, this, &OverlayContext::shortcutsChanged);
    }
    emit shortcutsChanged();
}

QString OverlayContext::keysOf(HotkeyAction action) const {
    if (followsShortcuts_ && !(hotkeys_ && hotkeys_->isRegistered(action))) {
        return {};
    }
    return display(action);
}

ColorScheme OverlayContext::scheme() const {
    return resolvedScheme(settings_.overlayTheme(), systemScheme_);
}

void OverlayContext::setSystemScheme(ColorScheme scheme) {
    // An unchanged scheme stays silent, which spares listeners a needless restyling.
    if (scheme == systemScheme_) {
        return;
    }
    systemScheme_ = scheme;
    emit schemeChanged();
}

void OverlayContext::resizeAnswer(double height) {
    settings_.setAnswerHeight(height);
}

void OverlayContext::moveTo(core::OverlayAnchor anchor, double offsetX, double offsetY) {
    // These are three separate writes with the anchor first, so a listener to the anchor's change
    // may still read the old offsets.
    settings_.setAnchor(anchor);
    settings_.setOffsetX(offsetX);
    settings_.setOffsetY(offsetY);
}

void OverlayContext::snapTo(core::OverlayAnchor anchor) {
    settings_.snap(anchor);
}

void OverlayContext::showTranscript(bool visible) {
    settings_.setTranscriptVisible(visible);
}

void OverlayContext::minimiseTranscript(bool minimised) {
    settings_.setTranscriptMinimized(minimised);
}

void OverlayContext::chooseFontSize(qsizetype index) {
    settings_.setFontSizeIndex(index);
}

void OverlayContext::chooseTheme(core::ThemeChoice theme) {
    settings_.setOverlayTheme(theme);
}

void OverlayContext::adjustOpacity(int steps) {
    settings_.adjustOpacity(steps);
}

void OverlayContext::adjustZoom(int steps) {
    settings_.adjustZoom(steps);
}

void OverlayContext::resetOpacity() {
    settings_.setOverlayOpacity(core::OverlayTuning::defaultOpacity);
}

void OverlayContext::resetZoom() {
    settings_.setZoom(1.0);
}

void OverlayContext::enableGlobalShortcuts(bool enabled) {
    settings_.setGlobalShortcutsEnabled(enabled);
}

} // namespace velmo::app
