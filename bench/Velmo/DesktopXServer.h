#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <xcb/xcb.h>

namespace velmo::bench {

// The test suites' X desktop (scripts/x-server): Xvfb with a compositor, a window manager and a
// tray, as a user's desktop has, with a connection to it.
class DesktopXServer {
public:
    DesktopXServer() {
        if (QProcess::execute(script(), {QStringLiteral("start"), directory_.path()}) != 0)
            return;
        QFile file(directory_.filePath(QStringLiteral("display")));
        if (!file.open(QIODevice::ReadOnly))
            return;
        display = QString::fromLatin1(file.readAll().trimmed());
        connection = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
    }

    ~DesktopXServer() {
        if (connection)
            xcb_disconnect(connection);
        QProcess::execute(script(), {QStringLiteral("stop"), directory_.path()});
    }

    QString display;
    xcb_connection_t* connection = nullptr;

private:
    static QString script() { return QStringLiteral(VELMO_SOURCE_DIR "/scripts/x-server"); }

    QTemporaryDir directory_;
};

} // namespace velmo::bench
