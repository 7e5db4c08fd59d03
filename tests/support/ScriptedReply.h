#pragma once

#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

namespace velmo::test {

// What the test server answers to one request. Delays are real milliseconds: the server is the
// peer, the code under test may run in virtual time.
struct ScriptedReply {
    struct Chunk {
        QByteArray bytes;
        int delayMs = 0; // waited before this chunk is sent
        // Sent only once the server's releaseHeldChunk() lets it go (after the delay).
        bool held = false;
    };

    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // Sent whole with a Content-Length, unless `chunks` is not empty.
    QByteArray body;
    // Sent with chunked transfer encoding, each after its delay.
    std::vector<Chunk> chunks;
    int delayBeforeHeadMs = 0;
    // Holds the head back until the server's releaseStalled(), or until the client gives up.
    bool stallBeforeHead = false;
    // Announces the whole body, sends only this many bytes of it, then (150 ms later) closes the
    // connection.
    std::optional<qsizetype> closeAfterBodyBytes;
    // Closes the connection after the reply instead of keeping it for the next request.
    bool closeConnection = false;
    // Sends these bytes instead of a reply (nothing at all when empty), then closes the connection.
    std::optional<QByteArray> raw;

    static ScriptedReply text(int status, QByteArray body, QByteArray contentType = "text/plain");
    static ScriptedReply json(int status, QByteArray body);
    static ScriptedReply eventStream(std::vector<Chunk> chunks);
    static ScriptedReply rawBytes(QByteArray bytes);
};

} // namespace velmo::test
