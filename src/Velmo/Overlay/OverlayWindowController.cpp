/*
 * Owns the overlay's panel and decides where it sits, which parts of it take the pointer and when
 * it is raised or focused. The root view reports the frames of its pieces through the context;
 * they are stored in interactiveRects_ and drive both the window's shapes and, for a normal
 * window, its size. A timer compares the pointer with those frames and switches ignoresMouse_, and
 * it rests while the pointer is let through, until an event on the window wakes it. Changes of
 * settings, session and screens arrive as signals and are handled on a later turn of the event
 * loop.
 */
#include "Overlay/OverlayWindowController.h"

#include "Components/ColorScheme.h"
#include "Components/PieceFrames.h"
#include "Components/SchemePalette.h"
#include "Live/LiveSession.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/OverlayPanel.h"
#include "Overlay/OverlayRootLayout.h"
#include "Overlay/OverlayRootView.h"
#include "Overlay/OverlayScreenChoice.h"
#include "Overlay/PointerPassThrough.h"
#include "Services/OverlayDesktop.h"
#include "Settings/AppSettings.h"

#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace velmo::app {

namespace {

// The frame as text: "{{x, y}, {width, height}}".
QString frameText(const QRect& rect) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The interactive pieces grown by the pointer margin, in whole pixels.
QList<QRect> grownRects(const QList<QRectF>& rects) {
    QList<QRect> grown;
    const qreal margin = PointerPassThrough::margin;
    for (const QRectF& rect : rects) {
        // toAlignedRect rounds outwards, so a piece with fractional edges loses no pixel at its
        // border.
        grown.append(rect.adjusted(-margin, -margin, margin, margin).toAlignedRect());
    }
    return grown;
}

} // namespace

OverlayWindowController::OverlayWindowController(core::LiveSession& live, core::AppSettings& settings,
                                                 OverlayHost host, PiecesFactory pieces,
                                                 OverlayDesktop& desktop, QObject* parent)
    : QObject(parent), live_(live), settings_(settings), desktop_(&desktop),
      context_(new OverlayContext(settings, std::move(host), this)) {
    // buildPanel and targetFrame read desktop_ and settings_, which the initializer list has
    // already set.
    panel_ = buildPanel(targetFrame());

    // The context lives in the controller: its hooks never outlive it.
    context_->setWindow({
        .screenCount = [this] { return int(desktop_->screens().size()); },
        .focusForTyping = [this] { focusForTyping(); },
        .setDragging =
            [this](bool dragging) {
                isDragging_ = dragging;
                applyShapes();
            },
        .updateInteractiveRects = [this](const QList<QRectF>& rects) { setInteractiveRects(rects); },
    });
    // The hooks are set before this call, so a factory that uses the context while building its
    // pieces finds them in place. Without a factory the overlay starts with default pieces.
    OverlayPieces made = pieces ? pieces(*context_) : OverlayPieces{};
    root_ = new OverlayRootView(live, *context_, std::move(made));
    panel_->setContent(root_);
    applyAppearance();

    subscriptions_ << connect(&settings, &core::AppSettings::hideFromScreenShareChanged, this,
                              [this] { later([this] { rebuildPanelForPrivacy(); }); });
    subscriptions_ << connect(context_, &OverlayContext::schemeChanged, this,
                              [this] { later([this] { applyAppearance(); }); });
    subscriptions_ << connect(&settings, &core::AppSettings::screenIndexChanged, this,
                              [this] { later([this] { refit(); }); });
    const core::LiveState& state = live.state();
    subscriptions_ << connect(&state, &core::LiveState::isChatOpenChanged, this, [this](bool open) {
        if (open) {
            later([this] { focusForTyping(); });
        }
    });
    // Picking takes the whole window in applyShapes, so the input region has to shrink back to the
    // pieces when it ends.
    subscriptions_ << connect(&state, &core::LiveState::isPickingPositionChanged, this, [this](bool picking) {
        if (picking) {
            later([this] { focusForTyping(); });
        } else {
            later([this] { applyShapes(); });
        }
    });
    subscriptions_ << connect(desktop_, &OverlayDesktop::screensChanged, this,
                              [this] { later([this] { refit(); }); });

    // A precise timer keeps the pointer check at its rate; the interval is in whole milliseconds,
    // rounded down.
    tracking_.setTimerType(Qt::PreciseTimer);
    tracking_.setInterval(1000 / ticksPerSecond);
    connect(&tracking_, &QTimer::timeout, this, &OverlayWindowController::checkPointer);
}

// The content goes first, in close(), then the event filter, then the panel, so no event of the
// dying window reaches a controller that is half destroyed.
OverlayWindowController::~OverlayWindowController() {
    close();
    if (panel_) {
        stopWatching(panel_);
    }
    delete panel_;
}

bool OverlayWindowController::isFloating() const {
    return panel_ && panel_->isFloating();
}

// A floating panel covers the whole frame. A normal window takes only its position from it, as
// fitToPieces gives it its size.
OverlayPanel* OverlayWindowController::buildPanel(const QRect& frame) {
    auto* panel = new OverlayPanel(desktop_->floats());
    if (panel->isFloating()) {
        panel->setGeometry(frame);
    } else {
        panel->move(frame.topLeft());
    }
    // The window exists from here on, so its shapes can be set before it is shown.
    panel->winId();
    // windowHandle() is null until the native window exists, so this has to follow winId(). A
    // rebuilt panel gets the filter here too.
    panel->windowHandle()->installEventFilter(this);
    return panel;
}

void OverlayWindowController::stopWatching(OverlayPanel* panel) {
    // Its window still sends events while the panel is destroyed, past what the filter may touch.
    if (QWindow* window = panel->windowHandle()) {
        window->removeEventFilter(this);
    }
}

// Queues the reaction on this object, so it runs after the signal's other receivers are done and
// reads the state of that later moment. Rebuilding the panel thus never happens in the middle of
// an emission, and Qt drops the call if the controller is destroyed first.
void OverlayWindowController::later(std::function<void()> reaction) {
    QMetaObject::invokeMethod(this, std::move(reaction), Qt::QueuedConnection);
}

// A stored index whose screen is gone falls back to another screen here without changing the
// setting, so the choice holds again when the screen returns.
int OverlayWindowController::targetScreen() const {
    return OverlayScreenChoice::target(settings_.screenIndex(), int(desktop_->screens().size()),
                                       desktop_->primaryScreen());
}

// With no screens at all this is a null rectangle.
QRect OverlayWindowController::targetFrame() const {
    const int index = targetScreen();
    return index >= 0 ? desktop_->screens().at(index).availableGeometry : QRect();
}

void OverlayWindowController::refit() {
    const QRect frame = targetFrame();
    if (!panel_) {
        return;
    }
    if (!isFloating()) {
        // A normal window stays where the user put it while it is on the chosen screen.
        if (!frame.contains(panel_->frameGeometry().center())) {
            panel_->move(frame.topLeft());
        }
        fitToPieces();
    } else if (panel_->geometry() != frame) {
        panel_->setGeometry(frame);
    }
}

// Sizes a normal window around its pieces. A floating panel spans the screen and is left alone,
// and so is a window whose pieces have not reported yet, which would otherwise shrink to the bare
// padding.
void OverlayWindowController::fitToPieces() {
    if (!panel_ || isFloating() || interactiveRects_.isEmpty()) {
        return;
    }
    // Only the extent counts, not where the pieces lie, so that the layout in the resized window
    // asks for the same size again.
    QRectF extent;
    // Pieces at (16, 16) sized 830 by 42 and at (16, 70) sized 830 by 200 unite to 830 by 254;
    // moving both down together leaves that the same.
    for (const QRectF& rect : std::as_const(interactiveRects_)) {
        extent |= rect;
    }
    const int padding = int(2 * OverlayRootLayout::padding);
    panel_->resize(extent.size().toSize() + QSize(padding, padding));
}

void OverlayWindowController::show() {
    // A normal window is sized from the piece frames, so they are refreshed before refit() uses
    // them.
    if (root_ && !isFloating()) {
        root_->pieceFrames().refresh();
    }
    refit();
    if (!panel_) {
        return;
    }
    panel_->show();
    if (isFloating()) {
        desktop_->raise(panel_->winId());
        // Without a compositor nothing blends the empty parts of the panel, so the window itself
        // is cut to the pieces. This is set before applyShapes() below, which reads it.
        shapedToPieces_ = !desktop_->hasCompositor();
        // One watch serves repeated calls of show(); close() drops it, and the next show() starts
        // a new one.
        if (!stacking_) {
            const QPointer<OverlayWindowController> self(this);
            // The window id is looked up on each call, because rebuildPanelForPrivacy replaces the
            // panel while the watch goes on. The guarded pointer makes both callbacks harmless
            // once the controller is gone.
            stacking_ = desktop_->watchStacking(
                [self] { return self && self->panel_ ? self->panel_->winId() : WId(0); },
                [self] {
                    if (self) {
                        self->raiseIfCovered();
                    }
                });
        }
    }
    applyShapes();
    tracking_.start();
}

// Stops the timer and the stacking watch before the content is deleted. The subscriptions are made
// only in the constructor, so closing ends them for good. The panel itself stays, hidden and
// empty, until the destructor, which calls this again.
void OverlayWindowController::close() {
    tracking_.stop();
    stacking_.reset();
    for (const QMetaObject::Connection& subscription : std::as_const(subscriptions_)) {
        disconnect(subscription);
    }
    subscriptions_.clear();
    if (panel_) {
        panel_->hide();
        delete panel_->takeContent();
    }
}

void OverlayWindowController::raiseIfCovered() {
    // Raising is itself a change of the stacking order, so the check for the topmost window keeps
    // this from answering its own raise with another.
    if (panel_ && panel_->isVisible() && !desktop_->isTopmost(panel_->winId())) {
        desktop_->raise(panel_->winId());
    }
}

// Goes by the screen that holds the centre of the panel, since a normal window may have been
// dragged away from the chosen one. If no screen's available area holds it, the chosen screen
// counts; with no screens there is no name.
std::optional<QString> OverlayWindowController::displayID() const {
    const QList<OverlayDesktop::Screen> screens = desktop_->screens();
    if (panel_) {
        const QPoint centre = panel_->geometry().center();
        for (const OverlayDesktop::Screen& screen : screens) {
            if (screen.availableGeometry.contains(centre)) {
                return screen.name;
            }
        }
    }
    const int index = targetScreen();
    if (index < 0) {
        return std::nullopt;
    }
    return screens.at(index).name;
}

// Only the setting changes here; the panel follows through the screenIndexChanged subscription and
// refit(). With two screens, 0 goes to 1 and 1 back to 0.
void OverlayWindowController::moveToNextScreen() {
    if (const auto next =
            OverlayScreenChoice::next(settings_.screenIndex(), int(desktop_->screens().size()))) {
        settings_.setScreenIndex(*next);
    }
}

void OverlayWindowController::applyAppearance() {
    if (!panel_) {
        return;
    }
    SchemePalette::apply(panel_, context_->scheme());
}

// The panel has to take the pointer before it takes the keyboard, so that is switched first. A
// floating panel is focused through the desktop as well, because activateWindow() is only a
// request to the window system.
void OverlayWindowController::focusForTyping() {
    if (!panel_) {
        return;
    }
    setIgnoresMouse(false);
    panel_->activateWindow();
    if (isFloating()) {
        desktop_->focus(panel_->winId());
    }
}

void OverlayWindowController::setInteractiveRects(const QList<QRectF>& rects) {
    interactiveRects_ = rects;
    // The size is settled before the shapes, so the regions are set on a window that already fits
    // its pieces.
    fitToPieces();
    applyShapes();
}

void OverlayWindowController::setIgnoresMouse(bool ignores) {
    if (ignores == ignoresMouse_) {
        return;
    }
    ignoresMouse_ = ignores;
    applyShapes();
    // Once the panel takes the pointer, only the regular check notices that the pointer has left
    // the pieces, so the timer must be running.
    if (!ignores) {
        track();
    }
}

void OverlayWindowController::track() {
    if (panel_ && panel_->isVisible() && !tracking_.isActive()) {
        tracking_.start();
    }
}

bool OverlayWindowController::eventFilter(QObject* watched, QEvent* event) {
    // While the panel lets the pointer through, only its pieces' input region takes it: the
    // pointer coming in there is what can make the panel take it.
    if (panel_ && watched == panel_->windowHandle() && !tracking_.isActive() &&
        (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
        // If this check makes the panel take the pointer, setIgnoresMouse has already started the
        // timer. If not, track() starts it, and the next tick stops it again unless something has
        // changed. The event itself is not consumed.
        checkPointer();
        track();
    }
    return QObject::eventFilter(watched, event);
}

// Works the regions out afresh from the current state, so it can be called after any change to the
// pieces, the drag, the picking or ignoresMouse_. Only a floating panel has shapes.
void OverlayWindowController::applyShapes() {
    if (!panel_ || !isFloating()) {
        return;
    }
    const WId window = panel_->winId();
    // Taking the pointer over a piece takes no more than the pieces: the pointer check comes only
    // every tick, and a click that followed the pointer off a piece sooner (into the main window
    // just opened from the More menu, say) would be lost to the panel. Only dragging and picking
    // a position take the whole window.
    const bool takesWholeWindow = !ignoresMouse_ && (isDragging_ || live_.state().isPickingPosition());
    // An empty optional stands for the whole window, in contrast to a list of the grown pieces.
    desktop_->setInputRegion(window,
                             takesWholeWindow ? std::nullopt : std::optional(grownRects(interactiveRects_)));
    if (shapedToPieces_) {
        // Exactly the pieces: the margin would show as a dark rim where nothing blends.
        QList<QRect> pieces;
        for (const QRectF& rect : std::as_const(interactiveRects_)) {
            pieces.append(rect.toAlignedRect());
        }
        desktop_->setBoundingRegion(window, pieces);
    }
}

// One tick of the pointer check. The decision is left to PointerPassThrough::decide; when it
// returns nothing, ignoresMouse_ stays as it is.
void OverlayWindowController::checkPointer() {
    if (!panel_) {
        return;
    }
    const OverlayDesktop::Pointer pointer = desktop_->pointer();
    PointerPassThrough::Input input;
    input.isVisible = panel_->isVisible();
    input.isDragging = isDragging_;
    input.isPickingPosition = live_.state().isPickingPosition();
    input.buttonsDown = pointer.buttonsDown;
    input.ignoresMouse = ignoresMouse_;
    // The pieces are measured from the panel's corner: a pointer at (1930, 40) over a panel at
    // (1920, 0) becomes (10, 40).
    input.pointer = QPointF(pointer.position - panel_->geometry().topLeft());
    if (const auto ignores = PointerPassThrough::decide(input, interactiveRects_)) {
        setIgnoresMouse(*ignores);
    }
    // Letting the pointer through, the panel hears of it again when it enters a piece.
    if (ignoresMouse_ && !input.isDragging && !input.isPickingPosition) {
        tracking_.stop();
    }
}

// The panel must exist, as it is used here unchecked; diagnostics() returns early without one.
bool OverlayWindowController::isInteractiveScreenPoint(QPoint point) const {
    return PointerPassThrough::isInteractive(QPointF(point - panel_->geometry().topLeft()),
                                             interactiveRects_);
}

// Replaces the window but moves the same content into the new one, so the root view keeps its
// state. The new panel is in place in panel_ before the old one is hidden, and the methods called
// in between act on the new one.
void OverlayWindowController::rebuildPanelForPrivacy() {
    OverlayPanel* old = panel_;
    if (!old) {
        return;
    }
    // Both are read before the content moves, while the old window still tells what the new one
    // has to restore.
    const bool wasVisible = old->isVisible();
    const bool wasActive = old->isActiveWindow();
    OverlayPanel* fresh = buildPanel(old->geometry());
    fresh->setPalette(old->palette());
    fresh->setContent(old->takeContent());
    panel_ = fresh;
    applyShapes();
    if (wasVisible) {
        fresh->show();
        if (isFloating()) {
            desktop_->raise(fresh->winId());
        }
        applyShapes();
    }
    if (wasActive) {
        focusForTyping();
    }
    stopWatching(old);
    old->hide();
    // Deletion waits for the event loop, so events already on their way to the old panel still
    // find it.
    old->deleteLater();
}

// The state is unknown here for any widget, so diagnostics() reports -1 for it and false for
// excludedFromScreenSharing.
std::optional<int> OverlayWindowController::windowServerSharingState(const QWidget*) {
    return std::nullopt;
}

// Gathers the state of the panel under fixed keys. Without a panel the map holds only "exists", so
// a reader must allow for the other keys being absent.
QVariantMap OverlayWindowController::diagnostics() const {
    QVariantMap map;
    map.insert(QStringLiteral("exists"), true);
    if (!panel_) {
        return map;
    }
    const WId window = panel_->winId();
    const QRect frame = panel_->geometry();
    const bool overrideRedirect = desktop_->isOverrideRedirect(window);
    const bool topmost = panel_->isVisible() && desktop_->isTopmost(window);
    const auto sharing = windowServerSharingState(panel_);
    const int screen = targetScreen();
    QRect visible;
    // The screen under the panel's centre comes first, and the chosen screen is used only when
    // none holds it.
    for (const OverlayDesktop::Screen& candidate : desktop_->screens()) {
        if (candidate.availableGeometry.contains(frame.center())) {
            visible = candidate.availableGeometry;
            break;
        }
    }
    if (visible.isNull() && screen >= 0) {
        visible = desktop_->screens().at(screen).availableGeometry;
    }
    map.insert(QStringLiteral("isVisible"), panel_->isVisible() && !panel_->isMinimized());
    map.insert(QStringLiteral("frame"), frameText(frame));
    map.insert(QStringLiteral("screenVisibleFrame"),
               frameText(visible.isNull() ? QRect(0, 0, 0, 0) : visible));
    map.insert(QStringLiteral("level"), overrideRedirect && topmost ? 25 : 0);
    // A 32-bit visual is the translucent one; a window the server knows nothing of counts as opaque.
    map.insert(QStringLiteral("isOpaque"), desktop_->depth(window).value_or(24) != 32);
    map.insert(QStringLiteral("excludedFromScreenSharing"), sharing.has_value() && *sharing == 0);
    map.insert(QStringLiteral("windowServerSharingState"), sharing.value_or(-1));
    map.insert(QStringLiteral("settingHideFromScreenShare"), settings_.hideFromScreenShare());
    map.insert(QStringLiteral("ignoresMouseEvents"), ignoresMouse_);
    map.insert(QStringLiteral("joinsAllSpaces"), overrideRedirect);
    map.insert(QStringLiteral("showsOverFullScreenApps"), overrideRedirect && topmost);
    map.insert(QStringLiteral("interactivePieces"), int(interactiveRects_.size()));
    bool onToolbar = false;
    if (!interactiveRects_.isEmpty()) {
        // The first reported piece is the one tested. Its centre is turned into a screen point
        // here, and isInteractiveScreenPoint turns it back.
        onToolbar = isInteractiveScreenPoint(frame.topLeft() + interactiveRects_.first().center().toPoint());
    }
    map.insert(QStringLiteral("pointOnToolbarIsInteractive"), onToolbar);
    // A point just inside the bottom left corner: for a frame at (0, 0) and 1080 high it is (3,
    // 1077).
    map.insert(QStringLiteral("pointInEmptyCornerIsInteractive"),
               isInteractiveScreenPoint(QPoint(frame.left() + 3, frame.top() + frame.height() - 3)));
    return map;
}

} // namespace velmo::app
