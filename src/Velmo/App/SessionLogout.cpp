#include "App/SessionLogout.h"

#include <QEvent>
#include <QGuiApplication>

namespace velmo::app {

SessionLogout::SessionLogout(QGuiApplication& application, QObject* parent)
    : QObject(parent), application_(application) {
    connect(&application_, &QGuiApplication::commitDataRequest, this, &SessionLogout::saveRequested);
    application_.installEventFilter(this);
}

bool SessionLogout::eventFilter(QObject* watched, QEvent* event) {
    // The session manager's quit would leave the event loop at once; we leave it ourselves.
    if (watched == &application_ && event->type() == QEvent::Quit) {
        emit quitRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmo::app
