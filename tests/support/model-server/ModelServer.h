#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace velmo::test {

// A model server on 127.0.0.1 that speaks the OpenAI-compatible protocol the answer engine
// uses: GET …/models lists one model, POST …/chat/completions streams the reply that
// ModelServerReplies chooses as server-sent events, a few characters per event. Connections
// are kept alive between requests. Runs on the thread of its event loop.
class ModelServer final : public QObject {
    Q_OBJECT
public:
    static inline const QByteArray modelName = "test-model";
    // Between two streamed events, so that a reply arrives in pieces as a real model's does.
    static constexpr int pieceIntervalMs = 15;
    static constexpr int pieceLength = 12;

    explicit ModelServer(QObject* parent = nullptr);

    bool listen();
    // http://127.0.0.1:<port>/v1
    QUrl baseUrl() const;

private:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    void accept();
    void read(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);
    void stream(QTcpSocket* socket, const QString& reply);
    static void sendWhole(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body);

    // Before the server: its sockets, destroyed with it, still remove their buffers.
    QHash<QTcpSocket*, QByteArray> buffers_;
    int interviewerTurns_ = 0;
    QTcpServer server_;
};

} // namespace velmo::test
