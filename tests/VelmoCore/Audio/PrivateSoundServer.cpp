/*
 * Runs a script that starts and stops a sound server whose files live in one temporary directory,
 * and reaches the running server through that directory: the pid file for signals, the socket for
 * clients. The pid is read again on each call, so signals follow a server that was restarted.
 */
#include "PrivateSoundServer.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>

PrivateSoundServer::PrivateSoundServer() = default;

PrivateSoundServer::~PrivateSoundServer() {
    // A process under SIGSTOP does not handle SIGTERM until it is continued, so a paused server is
    // woken before the script is asked to end it.
    resume();
    stop();
}

bool PrivateSoundServer::start() {
    return QProcess::execute(QStringLiteral(VELMO_SOUND_SERVER_SCRIPT),
                             {QStringLiteral("start"), dir_.path()}) == 0;
}

bool PrivateSoundServer::stop() {
    return QProcess::execute(QStringLiteral(VELMO_SOUND_SERVER_SCRIPT),
                             {QStringLiteral("stop"), dir_.path()}) == 0;
}

qint64 PrivateSoundServer::pid() const {
    QFile file(dir_.path() + QStringLiteral("/run/pulse/pid"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // Text that is not a number gives 0 as well. The callers insist on a pid above 0, because kill
    // with 0 would signal the test's own process group.
    return file.readAll().trimmed().toLongLong();
}

bool PrivateSoundServer::pause() {
    const qint64 server = pid();
    return server > 0 && ::kill(static_cast<pid_t>(server), SIGSTOP) == 0;
}

bool PrivateSoundServer::resume() {
    const qint64 server = pid();
    return server > 0 && ::kill(static_cast<pid_t>(server), SIGCONT) == 0;
}

QString PrivateSoundServer::address() const {
    return QStringLiteral("unix:") + dir_.path() + QStringLiteral("/native");
}

QString PrivateSoundServer::pactl(const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), address());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
