#pragma once

#include "Components/ColorScheme.h"
#include "Components/Metrics.h"
#include "Components/OverlayHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <Settings/OverlayAnchor.h>
#include <Settings/ThemeChoice.h>
#include <functional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class HotkeyManager;
enum class HotkeyAction : quint32;

// What the overlay's pieces share: the preferences to read, the metrics at the overlay's zoom
// with one change signal, and the commands they give, named after what the user asked for. The
// pieces never write a preference themselves. The session's owner gives the host's commands, the
// window controller that owns the context the window's. Main thread.
class OverlayContext : public QObject {
    Q_OBJECT

public:
    // What the window around the pieces does for them.
    struct Window {
        std::function<int()> screenCount = [] { return 1; };
        std::function<void()> focusForTyping = [] {};
        std::function<void(bool)> setDragging = [](bool) {};
        // The interactive pieces' frames in the overlay's space (origin top-left of its content).
        std::function<void(const QList<QRectF>&)> updateInteractiveRects = [](const QList<QRectF>&) {};
    };

    // The settings outlive the context.
    OverlayContext(core::AppSettings& settings, OverlayHost host, QObject* parent = nullptr);

    void setWindow(Window window) { window_ = std::move(window); }

    const core::AppSettings& settings() const { return settings_; }
    const Metrics& metrics() const { return metrics_; }
    QList<LanguageOption> languages() const { return host_.languages(); }
    int screenCount() const { return window_.screenCount(); }
    // The global shortcuts the pieces name follow what `hotkeys` has registered; without it every
    // shortcut is named. The manager may go before the context.
    void setShortcuts(const HotkeyManager* hotkeys);
    // The keys of a global shortcut ("Ctrl+Alt+H"), empty when it is not registered.
    QString keysOf(HotkeyAction action) const;
    // The overlay's colour scheme: the overlay theme's, the desktop's for the automatic one.
    ColorScheme scheme() const;
    // The desktop's scheme, as its owner reads it (light until told).
    void setSystemScheme(ColorScheme scheme);

    void endSession() { host_.endSession(); }
    void openMainWindow() { host_.openMainWindow(); }
    void moveToNextScreen() { host_.moveToNextScreen(); }
    void focusForTyping() { window_.focusForTyping(); }
    void setDragging(bool dragging) { window_.setDragging(dragging); }
    void updateInteractiveRects(const QList<QRectF>& rects) { window_.updateInteractiveRects(rects); }

    // The answer panel was dragged to this height (in points); stored once, when the drag ends.
    void resizeAnswer(double height);
    void moveTo(core::OverlayAnchor anchor, double offsetX, double offsetY);
    void snapTo(core::OverlayAnchor anchor);
    void showTranscript(bool visible);
    void minimiseTranscript(bool minimised);
    void chooseFontSize(qsizetype index);
    void chooseTheme(core::ThemeChoice theme);
    // One step more (1) or less (-1) opaque, or back to the default.
    void adjustOpacity(int steps);
    void resetOpacity();
    // One step of zoom in (1) or out (-1), or back to actual size.
    void adjustZoom(int steps);
    void resetZoom();
    void enableGlobalShortcuts(bool enabled);

signals:
    // The zoom changed; metrics() has the new sizes.
    void metricsChanged();
    // A global shortcut was registered or released: keysOf() may answer otherwise.
    void shortcutsChanged();
    // scheme() may answer otherwise.
    void schemeChanged();

private:
    core::AppSettings& settings_;
    OverlayHost host_;
    Window window_;
    Metrics metrics_;
    QPointer<const HotkeyManager> hotkeys_;
    bool followsShortcuts_ = false;
    ColorScheme systemScheme_ = ColorScheme::light;
};

} // namespace velmo::app
