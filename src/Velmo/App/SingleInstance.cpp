/*
 * Decides whether this process is the first of its user, and lets later launches reach the first
 * one. A private folder holds a lock file and a local socket: whoever gets the lock removes any
 * old socket and listens, and whoever does not sends a one-line request over the socket and waits
 * for a one-line reply. The claim goes back and forth between the two until one works or the time
 * is up. The first process answers from its event loop, so that loop must run for later launches
 * to be served.
 */
#include "App/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSysInfo>
#include <QtDebug>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::app {

namespace {
// Both messages end in a newline because each side waits for a whole line before it compares.
const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray shownReply = QByteArrayLiteral("ok\n");
} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (auto* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A request may arrive in pieces; the next readyRead looks again.
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == showRequest) {
                    // The reply is sent before the window is shown, so the waiting launch is not
                    // held up by the callback. Any other line gets no reply, just the disconnect.
                    socket->write(shownReply);
                    socket->flush();
                    if (onShow_)
                        onShow_();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

SingleInstance::~SingleInstance() {
    // Listening ends here, while the lock is still held; the lock goes with the members
    // afterwards, so a successor that gets it does not meet our socket.
    server_.close();
}

QString SingleInstance::defaultFolder() {
    QStringList candidates;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable gives an empty string, which is not absolute and is skipped like a
    // relative path.
    if (QDir::isAbsolutePath(runtime))
        candidates.append(runtime);
    if (const passwd* user = ::getpwuid(::geteuid()))
        candidates.append(QDir::tempPath() + QStringLiteral("/runtime-") +
                          QString::fromLocal8Bit(user->pw_name));
    if (QString chosen = firstPrivateFolder(candidates); !chosen.isEmpty())
        return chosen;
    // Only this user can make a folder in the home folder, so no one can take this one first.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    // The check below makes only the last folder of a path, so its parents must exist first.
    if (!QDir().mkpath(cache + QStringLiteral("/TalkZaffo")))
        return {};
    return firstPrivateFolder({cache + QStringLiteral("/TalkZaffo/runtime")});
}

QString SingleInstance::firstPrivateFolder(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        const QByteArray path = QFile::encodeName(candidate);
        // A folder that already exists still goes through the checks below; any other failure
        // rules the candidate out.
        if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
            continue;
        struct stat status {};
        // lstat does not follow a link, so a link to a good folder fails the folder test. The mask
        // keeps the special bits as well: 0700 passes, while 0750 and 01700 do not.
        if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
            status.st_uid == ::geteuid() && (status.st_mode & 07777) == S_IRWXU)
            return candidate;
        qWarning().noquote() << "the runtime folder" << candidate
                             << "is not a folder of this user's alone; passing it over";
    }
    return {};
}

QString SingleInstance::socketPath() const {
    return folder_ + QStringLiteral("/talkzaffo.socket");
}

QString SingleInstance::failureReason() const {
    return failureReason_;
}

SingleInstance::Role SingleInstance::claim(std::function<void()> onShow, int timeoutMs) {
    failureReason_.clear();
    if (folder_.isEmpty()) {
        failureReason_ = QStringLiteral("no private folder could be made for the lock and the socket");
        return Role::failed;
    }
    if (!QDir().mkpath(folder_))
        return Role::failed;
    const QDeadlineTimer deadline(timeoutMs);
    const QString lockPath = folder_ + QStringLiteral("/talkzaffo.lock");
    auto lock = std::make_unique<QLockFile>(lockPath);
    // The first process holds the lock for as long as it runs, so age must not make it stale. One
    // left by a crash on this computer is still recognised by its process id.
    lock->setStaleLockTime(0);
    while (!lock->tryLock(100)) {
        // Whether a process of another computer still runs cannot be known from here, so its lock
        // never counts as stale: the user is told whose it is.
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->getLockInfo(&pid, &host, &application) && !host.isEmpty() &&
            host != QSysInfo::machineHostName()) {
            failureReason_ = QStringLiteral("the computer %1 holds the lock %2 (process %3); if TalkZaffo "
                                            "no longer runs there, remove that file")
                                 .arg(host, lockPath, QString::number(pid));
            return Role::failed;
        }
        // Another process is the first; it may still be on its way to listening.
        if (askFirst(int(deadline.remainingTime())))
            return Role::other;
        // Checked after the attempts, so even a timeout of 0 gets one try at the lock and, unless
        // another computer holds it, one at the socket. If the first process leaves meanwhile, the
        // next round can take the lock.
        if (deadline.hasExpired())
            return Role::failed;
    }
    // Holding the lock means no other instance is listening, so a socket file found here is a
    // leftover and would make listen fail. Removed before the lock was won, it could be the one a
    // running first process listens on.
    QLocalServer::removeServer(socketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath()))
        return Role::failed;
    // Kept only on success; on the failures above the local lock is released as it goes out of
    // scope.
    lock_ = std::move(lock);
    onShow_ = std::move(onShow);
    return Role::first;
}

bool SingleInstance::askFirst(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // The cap lets the claim return to the lock soon: with 4900 ms left this waits at most 500,
    // with 200 left at most 200.
    if (!socket.waitForConnected(std::min(timeoutMs, 500)))
        return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The reply may come in pieces too; a timeout or a closed connection counts as no answer.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.readLine() == shownReply;
}

} // namespace velmo::app
