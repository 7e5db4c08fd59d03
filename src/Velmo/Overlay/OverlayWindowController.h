#pragma once

#include "Components/OverlayHost.h"
#include "Overlay/OverlayPieces.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;
class OverlayDesktop;
class OverlayPanel;
class OverlayRootView;

// The overlay of one live session: a floating panel over the usable area of the chosen screen
// (OverlayPanel), the root view in it, and thirty times a second the decision whether the panel
// takes the pointer or lets it through to the windows beneath (PointerPassThrough). The checks
// pause while the panel lets the pointer through, until the pointer enters one of its pieces. On X11 the
// pass-through is an input shape around the interactive pieces, the panel raises itself again when
// another window is stacked above it, and without a compositor it is cut to its pieces. Elsewhere
// (Wayland) the panel is a normal framed window the size of its pieces, which takes every click.
//
// Main thread only. Reactions to preference and session changes run on a later turn of the event
// loop, after the code that made the change.
class OverlayWindowController : public QObject {
    Q_OBJECT

public:
    using PiecesFactory = std::function<OverlayPieces(OverlayContext&)>;

    static constexpr int ticksPerSecond = 30;

    // Builds the panel on the screen the preferences name, the pieces' context with the host's
    // commands and the window's, and the root view from the pieces made with that context. Shows
    // nothing. The desktop outlives the controller.
    OverlayWindowController(core::LiveSession& live, core::AppSettings& settings, OverlayHost host,
                            PiecesFactory pieces, OverlayDesktop& desktop, QObject* parent = nullptr);
    ~OverlayWindowController() override;

    // Fits the panel to its screen, shows it on top without activating it and starts the checks.
    void show();
    // Stops the checks and the subscriptions, hides the panel and releases the root view.
    void close();
    // The name of the screen the panel is on, else of the screen the preferences name.
    std::optional<QString> displayID() const;
    void moveToNextScreen();
    QVariantMap diagnostics() const;
    // X11 has no such thing: any client can read the screen.
    static std::optional<int> windowServerSharingState(const QWidget* window);

    // The pointer check of one tick.
    void checkPointer();
    // Whether the pointer checks run.
    bool isTracking() const { return tracking_.isActive(); }

    OverlayPanel* panel() const { return panel_; }
    OverlayRootView* rootView() const { return root_; }
    OverlayContext& context() const { return *context_; }
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    bool isDragging() const { return isDragging_; }
    const QList<QRectF>& interactiveRects() const { return interactiveRects_; }
    // Whether the panel floats with click-through (false where the desktop cannot do that).
    bool isFloating() const;
    // Whether the panel is cut to its pieces because no compositor runs.
    bool isShapedToPieces() const { return shapedToPieces_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverlayPanel* buildPanel(const QRect& frame);
    void stopWatching(OverlayPanel* panel);
    int targetScreen() const;
    QRect targetFrame() const;
    void refit();
    void fitToPieces();
    void applyAppearance();
    void rebuildPanelForPrivacy();
    void focusForTyping();
    void setInteractiveRects(const QList<QRectF>& rects);
    void setIgnoresMouse(bool ignores);
    // Starts the pointer checks if the panel shows.
    void track();
    void applyShapes();
    bool isInteractiveScreenPoint(QPoint point) const;
    // Runs `reaction` on a later turn, while the controller lives.
    void later(std::function<void()> reaction);
    void raiseIfCovered();

    core::LiveSession& live_;
    core::AppSettings& settings_;
    OverlayDesktop* desktop_;
    OverlayContext* context_;
    QPointer<OverlayPanel> panel_;
    QPointer<OverlayRootView> root_;
    QList<QRectF> interactiveRects_;
    bool isDragging_ = false;
    bool ignoresMouse_ = true;
    bool shapedToPieces_ = false;
    QTimer tracking_;
    QList<QMetaObject::Connection> subscriptions_;
    std::unique_ptr<QAbstractNativeEventFilter> stacking_;
};

} // namespace velmo::app
