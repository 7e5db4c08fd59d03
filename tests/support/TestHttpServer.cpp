/*
 * Serves scripted HTTP replies over real sockets. One thread accepts connections and starts a
 * thread for each, which loops through reading a request, choosing its reply, recording the
 * request and sending the reply until either side ends the connection. Scripts, records, counters
 * and release signals are shared under `mutex_`, which is not held during socket waits or sends.
 * Blocking waits are cut into short polls, so each thread soon notices `stopping_` and the
 * destructor can join them all.
 */
#include "support/TestHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace velmo::test {

namespace {

// Upper bound on one poll or condition wait, and so roughly how long a waiting thread takes to
// notice a stop or a departed client.
constexpr int pollStepMs = 20;

QByteArray reasonPhrase(int status) {
    static const std::map<int, QByteArray> phrases{{200, "OK"},
                                                   {201, "Created"},
                                                   {204, "No Content"},
                                                   {301, "Moved Permanently"},
                                                   {302, "Found"},
                                                   {400, "Bad Request"},
                                                   {401, "Unauthorized"},
                                                   {403, "Forbidden"},
                                                   {404, "Not Found"},
                                                   {429, "Too Many Requests"},
                                                   {500, "Internal Server Error"},
                                                   {502, "Bad Gateway"},
                                                   {503, "Service Unavailable"},
                                                   {504, "Gateway Timeout"}};
    const auto it = phrases.find(status);
    // An unlisted status still gets a well-formed status line: 418 is sent as "418 Status".
    return it == phrases.end() ? QByteArray("Status") : it->second;
}

// HTTP field names ignore case, so a scripted "content-length" also counts and keeps `sendReply`
// from adding a second one.
bool hasHeader(const ScriptedReply& reply, const QByteArray& name) {
    return std::any_of(reply.headers.begin(), reply.headers.end(), [&](const auto& field) {
        return field.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

TestHttpServer::TestHttpServer(const QByteArray& address) : address_(address) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide;
    // `getsockname` below reads back which one it chose.
    bound.sin_port = 0;
    if (::inet_pton(AF_INET, address_.constData(), &bound.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("the test server could not listen on " + address_.toStdString());
    }
    socklen_t length = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    // Started last, once the socket listens and `port_` is set, because the thread uses the
    // members straight away.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

// The order matters: the stop flag ends the waits, joining the accept thread ensures no further
// connection is added, and only then are the open sockets shut down and their threads joined.
TestHttpServer::~TestHttpServer() {
    stopping_ = true;
    released_.notify_all();
    acceptThread_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        for (int socket : openSockets_) {
            ::shutdown(socket, SHUT_RDWR);
        }
        // Taken out under the lock but joined outside it, since each connection thread needs
        // `mutex_` to finish.
        threads.swap(connectionThreads_);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ::close(listener_);
}

QUrl TestHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://%1:%2%3").arg(QString::fromLatin1(address_)).arg(port_).arg(path));
}

void TestHttpServer::enqueue(const QByteArray& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    queued_[path].push_back(std::move(reply));
}

void TestHttpServer::setFallback(const QByteArray& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    fallbacks_[path] = std::move(reply);
}

void TestHttpServer::releaseStalled() {
    {
        std::lock_guard lock(mutex_);
        // Waiters compare this number with the one they saw on arrival, so one increment frees all
        // that wait now and none that come later.
        ++releaseGeneration_;
    }
    released_.notify_all();
}

void TestHttpServer::releaseHeldChunk() {
    {
        std::lock_guard lock(mutex_);
        // A counter rather than a flag: two calls let two held chunks go, even if neither is
        // waiting yet.
        ++heldChunkReleases_;
    }
    released_.notify_all();
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t TestHttpServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

int TestHttpServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

int TestHttpServer::tlsAttempts() const {
    std::lock_guard lock(mutex_);
    return tlsAttempts_;
}

int TestHttpServer::abandonedReplies() const {
    std::lock_guard lock(mutex_);
    return abandoned_;
}

int TestHttpServer::closedConnections() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void TestHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd entry{listener_, POLLIN, 0};
        // The timeout brings the loop back to `stopping_` when no client connects.
        if (::poll(&entry, 1, pollStepMs) <= 0) {
            continue;
        }
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        // Connections are numbered from 1, and each recorded request carries its number, so a test
        // can tell whether two requests shared a connection.
        const int connection = ++connections_;
        openSockets_.push_back(socket);
        connectionThreads_.emplace_back([this, socket, connection] { serve(socket, connection); });
    }
}

void TestHttpServer::serve(int socket, int connection) {
    // Lives as long as the connection: bytes read beyond one request are kept here for the next.
    QByteArray buffer;
    for (;;) {
        RecordedRequest request;
        request.connection = connection;
        if (!readRequest(socket, buffer, request)) {
            break;
        }
        // Chosen before the request is recorded and sent after it, so a client that has received a
        // reply can count on finding its request in `requests()`.
        const ScriptedReply reply = replyFor(request.path());
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        if (!sendReply(socket, reply)) {
            break;
        }
        if (reply.closeConnection || reply.closeAfterBodyBytes ||
            request.header("Connection").compare("close", Qt::CaseInsensitive) == 0) {
            break;
        }
    }
    closeGracefully(socket);
    // Removal from `openSockets_` and the close happen under one lock. Otherwise the destructor
    // could shut down a descriptor number that the system had already given to something else.
    std::lock_guard lock(mutex_);
    ++closed_;
    std::erase(openSockets_, socket);
    ::close(socket);
}

// Half-closes and waits for the client to hang up, so that what was sent is read before the end
// is seen: closing at once could reset the connection and drop bytes still in flight.
void TestHttpServer::closeGracefully(int socket) {
    ::shutdown(socket, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char bytes[4096];
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{socket, POLLIN, 0};
        // Incoming bytes are read and discarded; a result of 0 or less means the client has hung
        // up or the connection failed. The deadline keeps a client that stays connected from
        // holding the thread for more than about two seconds.
        if (::poll(&entry, 1, pollStepMs) > 0 && ::recv(socket, bytes, sizeof bytes, 0) <= 0) {
            return;
        }
    }
}

// Collects bytes until a whole request is buffered, then moves it into `request`. False means no
// request can follow: the peer closed, the read failed, the server is stopping or the client spoke
// TLS.
bool TestHttpServer::readRequest(int socket, QByteArray& buffer, RecordedRequest& request) {
    qsizetype headEnd = -1;
    qsizetype bodyLength = -1;
    for (;;) {
        // A TLS handshake record starts with byte 0x16, which no HTTP method does, so the first
        // byte is enough to tell them apart.
        if (!buffer.isEmpty() && static_cast<unsigned char>(buffer.front()) == 0x16) {
            {
                std::lock_guard lock(mutex_);
                ++tlsAttempts_;
            }
            sendAll(socket, "this is not TLS\r\n\r\n");
            return false;
        }
        if (headEnd < 0) {
            // Searches the whole buffer again after each read, so a blank line split across two
            // reads is still found.
            headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                // Splitting at the line feed leaves the carriage return on each line; the trimming
                // removes it.
                const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
                const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
                request.method = requestLine.value(0);
                request.target = requestLine.value(1);
                bodyLength = 0;
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0) {
                        request.headers.emplace_back(lines[i].left(colon).trimmed(),
                                                     lines[i].mid(colon + 1).trimmed());
                    }
                }
                bodyLength = request.header("Content-Length").toLongLong();
            }
        }
        // The 4 is the length of the blank-line separator. With the head ending at 40 and a body
        // of 5, 49 bytes are needed; if 60 have arrived, the other 11 stay for the next request.
        if (headEnd >= 0 && buffer.size() >= headEnd + 4 + bodyLength) {
            request.body = buffer.mid(headEnd + 4, bodyLength);
            buffer.remove(0, headEnd + 4 + bodyLength);
            return true;
        }
        pollfd entry{socket, POLLIN, 0};
        if (stopping_) {
            return false;
        }
        if (::poll(&entry, 1, pollStepMs) <= 0) {
            continue;
        }
        char bytes[16384];
        const ssize_t count = ::recv(socket, bytes, sizeof bytes, 0);
        if (count <= 0) {
            return false;
        }
        buffer.append(bytes, count);
    }
}

ScriptedReply TestHttpServer::replyFor(const QByteArray& path) {
    std::lock_guard lock(mutex_);
    auto queue = queued_.find(path);
    if (queue != queued_.end() && !queue->second.empty()) {
        // A queued reply is moved out and used up, whereas a fallback is copied and can serve
        // again.
        ScriptedReply reply = std::move(queue->second.front());
        queue->second.pop_front();
        return reply;
    }
    if (const auto fallback = fallbacks_.find(path); fallback != fallbacks_.end()) {
        return fallback->second;
    }
    return ScriptedReply::text(404, "No reply is scripted for " + path);
}

// The result tells `serve` whether the connection can carry another request, so false also covers
// replies scripted to end it.
bool TestHttpServer::sendReply(int socket, const ScriptedReply& reply) {
    if (reply.stallBeforeHead && !waitForRelease(socket)) {
        return false;
    }
    if (!pause(socket, reply.delayBeforeHeadMs)) {
        return false;
    }
    // Raw bytes replace the entire response, head included. An empty value closes the connection
    // without sending anything.
    if (reply.raw) {
        if (!reply.raw->isEmpty()) {
            sendAll(socket, *reply.raw);
        }
        return false;
    }
    const bool chunked = !reply.chunks.empty();
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (!hasHeader(reply, "Content-Length")) {
        // States the full body length even when the body will be cut short: a 10-byte body with
        // `closeAfterBodyBytes` at 4 announces 10 and delivers 4, which the client sees as a
        // broken transfer.
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    if (reply.closeConnection) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    if (!chunked) {
        if (reply.closeAfterBodyBytes) {
            // A moment between the bytes and the end, as when a streaming peer dies: the client
            // has the head before it sees the connection go.
            if (sendAll(socket, head + reply.body.left(*reply.closeAfterBodyBytes))) {
                pause(socket, 150);
            }
            return false;
        }
        return sendAll(socket, head + reply.body);
    }
    if (!sendAll(socket, head)) {
        return false;
    }
    for (const auto& chunk : reply.chunks) {
        if (!pause(socket, chunk.delayMs) || (chunk.held && !waitForHeldChunkRelease(socket))) {
            return false;
        }
        // A chunk of size zero would end the body early, so an empty chunk sends nothing, though
        // its delay and hold still apply. Sizes are hexadecimal: 26 bytes go out as "1a".
        if (!chunk.bytes.isEmpty() &&
            !sendAll(socket, QByteArray::number(chunk.bytes.size(), 16) + "\r\n" + chunk.bytes + "\r\n")) {
            return false;
        }
    }
    return sendAll(socket, "0\r\n\r\n");
}

bool TestHttpServer::sendAll(int socket, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // `send` may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would kill the test process.
        const ssize_t count = ::send(socket, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            std::lock_guard lock(mutex_);
            ++abandoned_;
            return false;
        }
        sent += count;
    }
    return true;
}

// Waits, watching for the client to leave. False when it left or the server stops.
bool TestHttpServer::pause(int socket, int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (stopping_ || clientIsGone(socket)) {
            return false;
        }
        // Short sleeps keep the check for a departed client frequent. A delay of 0 skips the loop
        // altogether.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(milliseconds, 2)));
    }
    return !stopping_;
}

bool TestHttpServer::waitForRelease(int socket) {
    std::unique_lock lock(mutex_);
    // Only a release after this point counts. If the number is 3 on arrival, the reply waits until
    // it is no longer 3.
    const std::uint64_t generation = releaseGeneration_;
    while (releaseGeneration_ == generation) {
        if (stopping_) {
            return false;
        }
        released_.wait_for(lock, std::chrono::milliseconds(pollStepMs));
        // `clientIsGone` may take `mutex_` itself, so holding it here would deadlock. The loop
        // condition is checked again once the lock is back.
        lock.unlock();
        const bool gone = clientIsGone(socket);
        lock.lock();
        if (gone) {
            return false;
        }
    }
    return true;
}

// Takes one release, also one granted before the chunk came to wait.
bool TestHttpServer::waitForHeldChunkRelease(int socket) {
    std::unique_lock lock(mutex_);
    while (heldChunkReleases_ == 0) {
        if (stopping_) {
            return false;
        }
        released_.wait_for(lock, std::chrono::milliseconds(pollStepMs));
        lock.unlock();
        const bool gone = clientIsGone(socket);
        lock.lock();
        if (gone) {
            return false;
        }
    }
    // Uses up the release while still holding the lock, so two waiting chunks cannot both take the
    // same one.
    --heldChunkReleases_;
    return true;
}

// Checks without blocking and counts an abandoned reply when the answer is true, so callers must
// stop at the first true or the reply would be counted twice. A client that has shut down only its
// sending side also counts as gone.
bool TestHttpServer::clientIsGone(int socket) {
    pollfd entry{socket, POLLIN | POLLRDHUP, 0};
    if (::poll(&entry, 1, 0) <= 0) {
        return false;
    }
    char byte;
    // Peeking leaves the byte in the socket, so a request sent early is still there for
    // `readRequest`.
    if ((entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 ||
        ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        std::lock_guard lock(mutex_);
        ++abandoned_;
        return true;
    }
    return false;
}

} // namespace velmo::test
