/*
 * Answers the overlay's questions about the desktop, using Qt for screens and X11 for the pointer,
 * stacking and window shapes. Positions read from X are turned into logical points on the way in,
 * and regions into device pixels on the way out, so callers work in logical units throughout.
 * Screen changes of every kind end in the one screensChanged signal, after which callers read the
 * screens again.
 */
#include "Platform/SystemOverlayDesktop.h"

#include "Platform/X11/X11OverlayWindow.h"
#include "Platform/X11/X11StackingWatcher.h"
#include "Platform/X11/X11Windows.h"

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace velmo::app {

namespace {

// X speaks in device pixels, Qt's geometry in logical ones; Qt keeps each screen's origin and
// scales what lies inside it.
QPoint logicalPoint(QPoint device) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QPoint origin = screen->geometry().topLeft();
        const qreal ratio = screen->devicePixelRatio();
        // For a screen at (1920, 0) of 1280 x 720 and ratio 2, the device area is 2560 x 1440 from
        // that origin. Device point (2120, 100) lies 200 and 100 inside it, which halves to (2020,
        // 50).
        if (QRect(origin, screen->geometry().size() * ratio).contains(device)) {
            return origin + (QPointF(device - origin) / ratio).toPoint();
        }
    }
    // A point on no screen is passed on unscaled.
    return device;
}

qreal ratioOf(WId window) {
    for (const QWindow* candidate : QGuiApplication::allWindows()) {
        // The handle is checked first because winId() would create a native window for one that
        // has none yet.
        if (candidate->handle() && candidate->winId() == window) {
            return candidate->devicePixelRatio();
        }
    }
    return 1;
}

std::optional<QList<QRect>> devicePixels(WId window, const std::optional<QList<QRect>>& rects) {
    const qreal ratio = ratioOf(window);
    // No region at all is passed through as such; it is not the same as an empty list.
    if (!rects || ratio == 1) {
        return rects;
    }
    QList<QRect> scaled;
    scaled.reserve(rects->size());
    for (const QRect& rect : *rects) {
        // Rounds outward so that no edge is lost: at ratio 1.5, a 3 x 3 rectangle at (1, 1) covers
        // 1.5 to 6 and becomes 5 x 5 at (1, 1).
        scaled.append(QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect());
    }
    return scaled;
}

} // namespace

SystemOverlayDesktop::SystemOverlayDesktop(QObject* parent) : OverlayDesktop(parent) {
    // The QGuiApplication must already exist, as its signals are connected here.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A new screen is followed before the signal goes out, so its later geometry changes are
        // reported too.
        follow(screen);
        emit screensChanged();
    });
    connect(application, &QGuiApplication::screenRemoved, this, &OverlayDesktop::screensChanged);
    connect(application, &QGuiApplication::primaryScreenChanged, this, &OverlayDesktop::screensChanged);
    for (QScreen* screen : QGuiApplication::screens()) {
        follow(screen);
    }
}

void SystemOverlayDesktop::follow(QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, &OverlayDesktop::screensChanged);
}

QList<OverlayDesktop::Screen> SystemOverlayDesktop::screens() const {
    QList<Screen> list;
    for (const QScreen* screen : QGuiApplication::screens()) {
        list.append({screen->name(), screen->availableGeometry()});
    }
    return list;
}

int SystemOverlayDesktop::primaryScreen() const {
    // An index into the list that screens() gives, in the same order; -1 when there is no primary
    // screen.
    return int(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

OverlayDesktop::Pointer SystemOverlayDesktop::pointer() const {
    if (const auto pointer = pointerReader_.read()) {
        return {logicalPoint(pointer->position), pointer->buttonsDown};
    }
    // Qt's position is already logical, so it is not converted. Its button state comes from events
    // Qt has handled, so presses in other applications may be missed.
    return {QCursor::pos(), QGuiApplication::mouseButtons() != Qt::NoButton};
}

bool SystemOverlayDesktop::floats() const {
    return X11OverlayWindow::isAvailable();
}

bool SystemOverlayDesktop::hasCompositor() const {
    return X11OverlayWindow::hasCompositor();
}

void SystemOverlayDesktop::setInputRegion(WId window, const std::optional<QList<QRect>>& rects) {
    X11OverlayWindow::setInputRegion(window, devicePixels(window, rects));
}

void SystemOverlayDesktop::setBoundingRegion(WId window, const std::optional<QList<QRect>>& rects) {
    X11OverlayWindow::setBoundingRegion(window, devicePixels(window, rects));
}

bool SystemOverlayDesktop::isOverrideRedirect(WId window) const {
    return X11OverlayWindow::isOverrideRedirect(window);
}

QList<xcb_window_t> SystemOverlayDesktop::ownWindowsOver(WId window) {
    // The application's own menus, tooltips, prompts and dialogs open over the overlay on purpose;
    // only its ordinary windows (the main window) and other clients' cover it.
    QList<xcb_window_t> own;
    for (QWindow* candidate : QGuiApplication::allWindows()) {
        if (candidate->handle() && candidate->isVisible() && candidate->type() != Qt::Window &&
            candidate->winId() != window) {
            // The top-level window is what is stacked among the others, so that one is listed, and
            // a window without one is left out.
            if (const xcb_window_t top = X11Windows::topLevel(candidate->winId()); top != XCB_WINDOW_NONE) {
                own.append(top);
            }
        }
    }
    return own;
}

bool SystemOverlayDesktop::isTopmost(WId window) const {
    return X11OverlayWindow::isTopmost(window, ownWindowsOver(window));
}

void SystemOverlayDesktop::raise(WId window) {
    X11OverlayWindow::raise(window);
    // The overlay goes up first and its menus and dialogs after it; the other way round it would
    // cover them.
    for (const xcb_window_t own : ownWindowsOver(window)) {
        X11OverlayWindow::raise(WId(own));
    }
}

void SystemOverlayDesktop::focus(WId window) {
    X11OverlayWindow::focus(window);
}

std::optional<int> SystemOverlayDesktop::depth(WId window) const {
    return X11OverlayWindow::depth(window);
}

std::unique_ptr<QAbstractNativeEventFilter>
SystemOverlayDesktop::watchStacking(std::function<WId()> own, std::function<void()> restacked) {
    // The caller owns the filter, which takes over both callbacks, so whatever they capture must
    // live as long as it does.
    return std::make_unique<X11StackingWatcher>(std::move(own), std::move(restacked));
}

} // namespace velmo::app
