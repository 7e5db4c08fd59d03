#pragma once

#include "support/RecordedRequest.h"
#include "support/ScriptedReply.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace velmo::test {

// A scriptable HTTP/1.1 server on a loopback address (127.0.0.1 unless another is given) and a free
// port, for tests of code that talks HTTP.
// It runs on its own threads, one per connection, so it answers while the test's thread is busy
// or blocked. Replies are scripted per path: queued replies are served once each, in order; the
// fallback of a path serves when its queue is empty; anything else gets 404. Connections are kept
// alive between requests. A TLS attempt is answered with bytes that are not TLS.
// All members may be called from any thread.
class TestHttpServer {
public:
    explicit TestHttpServer(const QByteArray& address = "127.0.0.1");
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;
    ~TestHttpServer();

    quint16 port() const { return port_; }
    // http://<address>:<port><path>
    QUrl url(const QString& path = QStringLiteral("/")) const;

    void enqueue(const QByteArray& path, ScriptedReply reply);
    void setFallback(const QByteArray& path, ScriptedReply reply);

    // Lets every reply held by `stallBeforeHead` go on.
    void releaseStalled();
    // Lets one held chunk go, the next one that waits or is about to.
    void releaseHeldChunk();

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    int connectionCount() const;
    int tlsAttempts() const;
    // Replies the client walked away from: it closed the connection before the reply was complete.
    int abandonedReplies() const;
    // Connections the server has seen closed, by either side.
    int closedConnections() const;

private:
    void acceptLoop();
    void serve(int socket, int connection);
    bool readRequest(int socket, QByteArray& buffer, RecordedRequest& request);
    ScriptedReply replyFor(const QByteArray& path);
    bool sendReply(int socket, const ScriptedReply& reply);
    bool sendAll(int socket, const QByteArray& bytes);
    bool pause(int socket, int milliseconds);
    bool waitForRelease(int socket);
    bool waitForHeldChunkRelease(int socket);
    bool clientIsGone(int socket);
    void closeGracefully(int socket);

    QByteArray address_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::uint64_t releaseGeneration_ = 0;
    int heldChunkReleases_ = 0;
    std::map<QByteArray, std::deque<ScriptedReply>> queued_;
    std::map<QByteArray, ScriptedReply> fallbacks_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::thread> connectionThreads_;
    std::vector<int> openSockets_;
    int connections_ = 0;
    int tlsAttempts_ = 0;
    int abandoned_ = 0;
    int closed_ = 0;
};

} // namespace velmo::test
