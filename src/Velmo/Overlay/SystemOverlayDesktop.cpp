/*
 * Answers questions about screens and pointer from Qt and the X11 reader, and folds Qt's separate
 * screen signals into the one screensChanged. Nothing is cached here: a listener that hears the
 * signal asks screens() and primaryScreen() again. The application object must exist before the
 * constructor runs, since it sends the signals.
 */
#include "Overlay/SystemOverlayDesktop.h"

#include "Platform/X11/X11OverlayWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace velmo::app {

SystemOverlayDesktop::SystemOverlayDesktop(QObject* parent) : OverlayDesktop(parent) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A new screen is followed before the signal goes out, so its later geometry changes are
        // reported like those of the screens present at the start.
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
    // An index into the same Qt list that screens() walks, so the two match; it is -1 when there
    // is no primary screen.
    return int(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

OverlayDesktop::Pointer SystemOverlayDesktop::pointer() const {
    if (const auto pointer = pointerReader_.read()) {
        return {pointer->position, pointer->buttonsDown};
    }
    // Qt's own view of the pointer stands in when the reader has nothing to give.
    return {QCursor::pos(), QGuiApplication::mouseButtons() != Qt::NoButton};
}

bool SystemOverlayDesktop::floats() const {
    return X11OverlayWindow::isAvailable();
}

} // namespace velmo::app
