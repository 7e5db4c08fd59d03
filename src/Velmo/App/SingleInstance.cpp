#include "App/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace velmo::app {

namespace {
const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray shownReply = QByteArrayLiteral("ok\n");
} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (auto* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == showRequest) {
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
    server_.close();
}

QString SingleInstance::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const {
    return folder_ + QStringLiteral("/talkzaffo.socket");
}

SingleInstance::Role SingleInstance::claim(std::function<void()> onShow, int timeoutMs) {
    if (folder_.isEmpty() || !QDir().mkpath(folder_))
        return Role::failed;
    const QDeadlineTimer deadline(timeoutMs);
    auto lock = std::make_unique<QLockFile>(folder_ + QStringLiteral("/talkzaffo.lock"));
    lock->setStaleLockTime(0);
    while (!lock->tryLock(100)) {
        // Another process is the first; it may still be on its way to listening.
        if (askFirst(int(deadline.remainingTime())))
            return Role::other;
        if (deadline.hasExpired())
            return Role::failed;
    }
    QLocalServer::removeServer(socketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath()))
        return Role::failed;
    lock_ = std::move(lock);
    onShow_ = std::move(onShow);
    return Role::first;
}

bool SingleInstance::askFirst(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(std::min(timeoutMs, 500)))
        return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.readLine() == shownReply;
}

} // namespace velmo::app
