#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

namespace velmo::app {

// The desktop as the overlay's window controller sees it: the screens with their usable areas,
// and the pointer. The application uses the real one; tests give their own.
class OverlayDesktop : public QObject {
    Q_OBJECT

public:
    struct Screen {
        // QScreen::name(), the screen's identity.
        QString name;
        QRect availableGeometry;
    };
    struct Pointer {
        // In the desktop's coordinates.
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

signals:
    // A screen was attached, detached or changed its usable area.
    void screensChanged();
};

} // namespace velmo::app
