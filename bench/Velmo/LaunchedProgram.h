#pragma once

#include "FilledButton.h"
#include "ProcessTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <optional>
#include <xcb/xcb.h>

namespace velmo::bench {

// The real talkzaffo program with folders of its own, on the benchmark's display and sound server;
// ended with SIGTERM when it goes.
class LaunchedProgram {
public:
    static inline const QString mainTitle = QStringLiteral("TalkZaffo");
    static inline const QString overlayTitle = QStringLiteral("TalkZaffo Overlay");

    LaunchedProgram(const QString& display, const QString& pulseServer) {
        for (const auto* folder : {"data", "config", "runtime"})
            QDir(folders_.path()).mkdir(QString::fromLatin1(folder));
        QFile::setPermissions(folders_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), display);
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), folders_.filePath(QStringLiteral("data")));
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), folders_.filePath(QStringLiteral("config")));
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders_.filePath(QStringLiteral("runtime")));
        environment_.insert(QStringLiteral("HOME"), folders_.path());
        environment_.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
        environment_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process_.setProcessEnvironment(environment_);
        process_.start(QStringLiteral(TALKZAFFO_PROGRAM), QStringList());
    }

    ~LaunchedProgram() {
        ::kill(pid_t(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(15000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QStringList visibleWindows(const QString& title) {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QLatin1Char('^') + title + QLatin1Char('$')})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString xdotool(const QStringList& arguments) {
        return runTool(QStringLiteral("xdotool"), arguments, environment_);
    }

    // As a user would, once the main window shows: "Create session" on the empty list, the editor's
    // "Next" and "Create job interview session", then "Start session", each the lowest
    // accent-filled button of its page, clicked once it stands still; then waits for the overlay.
    // What failed, or nothing.
    std::optional<QString> goLive(xcb_connection_t* connection) {
        if (!waitFor([&] { return visibleWindows(mainTitle).size() == 1; }, 20000))
            return QStringLiteral("the main window did not appear");
        // The kit's accent in the light and the dark scheme: the fill of each page's main button.
        const QList<QColor> accent{QColor(0x0B7F66), QColor(0x149A7C)};
        const QString window = visibleWindows(mainTitle).value(0);
        std::optional<QRect> clicked;
        for (int step = 0; step < 4; ++step) {
            std::optional<QRect> seen;
            std::optional<QRect> button;
            const bool found = waitFor(
                [&] {
                    const auto lowest = lowestFilledButton(connection, window.toUInt(), accent, 40);
                    if (lowest && lowest == seen && lowest != clicked)
                        button = lowest;
                    seen = lowest;
                    return button.has_value();
                },
                20000);
            if (!found)
                return QStringLiteral("a button on the way to the live session was not found");
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                     window, QString::number(button->center().x()), QString::number(button->center().y()),
                     QStringLiteral("click"), QStringLiteral("1")});
            clicked = button;
        }
        if (!waitFor([&] { return visibleWindows(overlayTitle).size() == 1; }, 20000))
            return QStringLiteral("the session did not go live");
        return std::nullopt;
    }

    qint64 pid() const { return process_.processId(); }

private:
    QTemporaryDir folders_;
    QProcessEnvironment environment_;
    QProcess process_;
};

} // namespace velmo::bench
