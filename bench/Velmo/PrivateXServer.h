/*
 * Finds a display number that is not in use, starts Xvfb on it and holds an xcb connection until
 * destruction. A null `connection` after construction is the one sign of failure, so callers test
 * it before anything else. To time a window's appearance, call watchRoot() first and then
 * waitForMappedWindow(), which reads the events the former asks for.
 */
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace velmo::bench {

// An Xvfb of the benchmark's own on a free display, with a connection to it.
class PrivateXServer {
public:
    PrivateXServer() {
        for (int number = 140; number < 200; ++number) {
            // An X server holds this lock file for its display, so the number is taken.
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            display = QStringLiteral(":%1").arg(number);
            server.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                                  QStringLiteral("tcp")});
            const auto socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            // Waits at most 500 × 10 ms, or 5 s. A timeout needs no branch of its own, as the
            // connection attempt below then decides.
            for (int i = 0; i < 500 && !QFile::exists(socket); ++i)
                QThread::msleep(10);
            connection = xcb_connect(display.toLatin1().constData(), nullptr);
            // xcb_connect returns an object even when it fails, so the error check is needed, and
            // a failed connection must still be released.
            if (!xcb_connection_has_error(connection))
                return;
            xcb_disconnect(connection);
            connection = nullptr;
            server.kill();
            // The same QProcess is started again for the next number, which works only once the
            // old process has ended.
            server.waitForFinished();
        }
    }

    ~PrivateXServer() {
        if (connection)
            xcb_disconnect(connection);
        server.terminate();
        server.waitForFinished();
    }

    // Waits for a top-level window at least `minimumWidth` wide to be mapped.
    bool waitForMappedWindow(int minimumWidth, int timeoutMs) {
        // Events are taken off the queue as they are read, so a map event passed over here is not
        // seen by a later call. Polling instead of blocking keeps the timeout effective when no
        // events come.
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < timeoutMs) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection),
                                                                             &std::free);
            if (!event) {
                QThread::usleep(200);
                continue;
            }
            // The top bit marks events sent by another client, so it is masked off: 0x93 becomes
            // 0x13, which is 19, XCB_MAP_NOTIFY.
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, map->window), nullptr),
                &std::free);
            // There is no geometry if the window has already gone; that window, like a narrower
            // one, is skipped and the wait goes on.
            if (geometry && geometry->width >= minimumWidth)
                return true;
        }
        return false;
    }

    void watchRoot() {
        const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        // Requests are buffered, so without the flush the server might not learn of the mask
        // before windows are mapped.
        xcb_flush(connection);
    }

    QString display;
    QProcess server;
    xcb_connection_t* connection = nullptr;
};

} // namespace velmo::bench
