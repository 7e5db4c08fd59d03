/*
 * Accepts loopback connections, cuts HTTP requests out of the bytes that arrive and answers them
 * with canned replies. Bytes gather in one buffer per socket until a request is complete; it then
 * leaves the buffer and is routed by method and path. A chat request goes out either as one JSON
 * body or as timed events, both framed so that the client can find the end without the connection
 * closing. The interviewer turn count belongs to the server, so it carries on across connections.
 */
#include "model-server/ModelServer.h"

#include "model-server/ModelServerReplies.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <nlohmann/json.hpp>

namespace velmo::test {

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    default:
        return "Not Found";
    }
}

// The size is in hexadecimal: 26 bytes are announced as "1a". Data must not be empty, since a
// chunk of size 0 ends the whole body.
QByteArray httpChunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// dump() without an indent stays on one line and escapes newlines inside strings, so one data line
// holds the payload and the blank line ends the event.
QByteArray serverSentEvent(const nlohmann::json& payload) {
    return "data: " + QByteArray::fromStdString(payload.dump()) + "\n\n";
}

} // namespace

ModelServer::ModelServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &ModelServer::accept);
}

// Port 0 lets the system pick a free port, so baseUrl() is only useful after this has succeeded.
bool ModelServer::listen() {
    return server_.listen(QHostAddress::LocalHost, 0);
}

QUrl ModelServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(server_.serverPort()));
}

void ModelServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The hash is keyed by pointer, so the entry must go before the socket does. Deletion
            // is deferred because the socket is still emitting this signal.
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void ModelServer::read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or several requests, so this loops until the buffer
    // holds no complete one.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        // Stays 0 without a Content-Length header or when its value is not a number. "GET
        // /v1/models HTTP/1.1" then has headEnd 23 and takes 27 bytes with the blank line.
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
                length = line.mid(colon + 1).trimmed().toLongLong();
            }
        }
        if (start.size() < 2 || length < 0) {
            sendWhole(socket, 400, "text/plain", "bad request");
            socket->disconnectFromHost();
            return;
        }
        // The head stays in the buffer and is parsed again when more of the body arrives.
        if (buffer.size() < headEnd + 4 + length) {
            return;
        }
        // Copies the parts out before the bytes are removed, so that the buffer starts at the next
        // request.
        const Request request{start[0], start[1], buffer.mid(headEnd + 4, length)};
        buffer.remove(0, headEnd + 4 + length);
        respond(socket, request);
    }
}

void ModelServer::respond(QTcpSocket* socket, const Request& request) {
    if (request.method == "GET" && request.path.endsWith("/models")) {
        const nlohmann::json models{{"object", "list"},
                                    {"data", {{{"id", modelName.toStdString()}, {"object", "model"}}}}};
        sendWhole(socket, 200, "application/json", QByteArray::fromStdString(models.dump()));
        return;
    }
    if (request.method != "POST" || !request.path.endsWith("/chat/completions")) {
        sendWhole(socket, 404, "text/plain", "not found");
        return;
    }
    const auto kind = ModelServerReplies::kind(request.body);
    // Only interviewer requests advance the count; other kinds in between do not skip a question.
    const int turn = kind == ModelServerReplies::Kind::interviewer ? interviewerTurns_++ : 0;
    const QString reply = ModelServerReplies::reply(kind, request.body, turn);
    // With exceptions off, a broken body gives a discarded value, which is not an object and so
    // gets the whole reply. The is_object() test also guards value(), which throws on other types.
    const auto body = nlohmann::json::parse(request.body.constData(),
                                            request.body.constData() + request.body.size(), nullptr, false);
    if (body.is_object() && body.value("stream", false)) {
        stream(socket, reply);
        return;
    }
    const nlohmann::json whole{{"model", modelName.toStdString()},
                               {"choices",
                                {{{"index", 0},
                                  {"message", {{"role", "assistant"}, {"content", reply.toStdString()}}},
                                  {"finish_reason", "stop"}}}}};
    sendWhole(socket, 200, "application/json", QByteArray::fromStdString(whole.dump()));
}

// Sends the head at once and returns; the timer sends the rest from the event loop. A reply of 30
// characters becomes pieces of 12, 12 and 6, followed by one more tick that closes the body. An
// empty reply goes straight to that closing tick.
void ModelServer::stream(QTcpSocket* socket, const QString& reply) {
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n"
                  "Cache-Control: no-cache\r\n\r\n");
    auto pieces = std::make_shared<QStringList>();
    for (qsizetype at = 0; at < reply.size(); at += pieceLength) {
        pieces->append(reply.mid(at, pieceLength));
    }
    // As a child of the socket, the timer ends with the connection and cannot write to a deleted
    // socket.
    auto* timer = new QTimer(socket);
    timer->setInterval(pieceIntervalMs);
    connect(timer, &QTimer::timeout, socket, [socket, timer, pieces] {
        if (pieces->isEmpty()) {
            const nlohmann::json last{
                {"choices",
                 {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}};
            socket->write(httpChunk(serverSentEvent(last) + "data: [DONE]\n\n"));
            // The zero-size chunk ends the body, which leaves the connection usable for another
            // request.
            socket->write("0\r\n\r\n");
            timer->deleteLater();
            return;
        }
        const nlohmann::json piece{
            {"model", modelName.toStdString()},
            {"choices", {{{"index", 0}, {"delta", {{"content", pieces->takeFirst().toStdString()}}}}}}};
        socket->write(httpChunk(serverSentEvent(piece)));
    });
    timer->start();
}

void ModelServer::sendWhole(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\nContent-Type: " +
                  type + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

} // namespace velmo::test
