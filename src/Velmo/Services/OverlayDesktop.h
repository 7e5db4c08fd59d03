#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGui/qwindowdefs.h>
#include <functional>
#include <memory>
#include <optional>

class QAbstractNativeEventFilter;

namespace velmo::app {

// The desktop as the overlay's window controller sees it: the screens with their usable areas,
// the pointer, and what the window system does for a floating window. The application uses the
// real one; tests give their own. Main thread.
class OverlayDesktop : public QObject {
    Q_OBJECT

public:
    struct Screen {
        // QScreen::name(), the screen's identity.
        QString name;
        QRect availableGeometry;
    };
    struct Pointer {
        // In the desktop's logical (device-independent) coordinates, as Qt's geometry.
        QPoint position;
        bool buttonsDown = false;
    };

    using QObject::QObject;

    virtual QList<Screen> screens() const = 0;
    // The index of the primary screen, -1 when there is none.
    virtual int primaryScreen() const = 0;
    virtual Pointer pointer() const = 0;
    // Whether a window can float above all others and let clicks through (an X server).
    virtual bool floats() const = 0;

    // The rest only acts where the desktop floats. Regions are in the window's own logical pixels.
    virtual bool hasCompositor() const = 0;
    // The input region: these rectangles, or the whole window when nothing is given.
    virtual void setInputRegion(WId window, const std::optional<QList<QRect>>& rects) = 0;
    // The visible region: these rectangles, or the whole window when nothing is given.
    virtual void setBoundingRegion(WId window, const std::optional<QList<QRect>>& rects) = 0;
    virtual bool isOverrideRedirect(WId window) const = 0;
    // No other window is stacked above this one.
    virtual bool isTopmost(WId window) const = 0;
    virtual void raise(WId window) = 0;
    virtual void focus(WId window) = 0;
    // The depth of the window's visual: 32 is the translucent one.
    virtual std::optional<int> depth(WId window) const = 0;
    // While the returned watch lives, `restacked` runs when a window other than `own()` is stacked,
    // mapped or moved.
    virtual std::unique_ptr<QAbstractNativeEventFilter> watchStacking(std::function<WId()> own,
                                                                      std::function<void()> restacked) = 0;

signals:
    // A screen was attached, detached or changed its usable area.
    void screensChanged();
};

} // namespace velmo::app
