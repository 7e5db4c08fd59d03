// What the OpenAI-compatible engine adds to a streamed answer: from the moment the server writes
// an event to the moment its text reaches the consumer's handler on the main thread, through the
// hedged opening, the transfer, the line splitter, the event parser and the answer stream. The
// server is a plain socket thread on 127.0.0.1 that streams 500 events per answer, writing each
// one only after the consumer received the one before, so every piece is timed on its own.
#include "AI/OpenAICompatibleEngine.h"
#include "Net/Platform/HttpSession.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"

#include <QCoreApplication>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace velmo::core;
using Clock = std::chrono::steady_clock;

constexpr int piecesPerAnswer = 500;

QCoreApplication& application() {
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static
    // like the application itself. The first call creates it, later calls return the same object.
    static int argc = 1;
    static char name[] = "OpenAICompatibleEngineBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Answers every chat request on its connection with a chunked event stream of `piecesPerAnswer`
// events; event n + 1 is written once the consumer has asked for it.
class EventWriter {
public:
    EventWriter() {
        // The port stays zero in the address, so the kernel picks a free one and getsockname()
        // reads it back. The thread starts last because run() uses the listener.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~EventWriter() {
        // The order matters: run() sees the flag within about 20 ms, since its polls time out, and
        // the listener is closed only after the thread that polls it has ended.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }
    // Called by the consumer for each piece it receives; it lets answer() write one more event.
    void requestNext() { wanted_.fetch_add(1); }
    // When each event of the current answer was written.
    std::vector<Clock::time_point> writes() const {
        // The copy is taken under the lock because the writer thread appends to the same vector.
        std::lock_guard lock(mutex_);
        return writes_;
    }

private:
    void run() {
        int socket = -1;
        // Outlives a single request: bytes that arrive beyond one request stay here for the next
        // on the same connection, and are dropped when that connection closes.
        QByteArray buffer;
        while (!stop_) {
            if (socket < 0) {
                pollfd entry{listener_, POLLIN, 0};
                // The short timeout brings the loop back to check stop_ even when nobody connects.
                if (::poll(&entry, 1, 20) > 0) {
                    socket = ::accept(listener_, nullptr, nullptr);
                    // As streaming servers do: an event goes out at once, not when the last is acknowledged.
                    const int yes = 1;
                    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                }
                continue;
            }
            if (!readRequest(socket, buffer)) {
                ::close(socket);
                socket = -1;
                buffer.clear();
                continue;
            }
            answer(socket);
        }
        if (socket >= 0) {
            ::close(socket);
        }
    }

    // Takes exactly one request, head and body, off the front of the buffer and returns true.
    // Returns false when the peer closes, reading fails or the writer is stopping.
    bool readRequest(int socket, QByteArray& buffer) {
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                // The search runs on a lower-case copy because header names ignore case; the copy
                // has the same length, so the position also holds in the original buffer.
                const qsizetype lengthAt = buffer.toLower().indexOf("content-length:");
                // The name with its colon is 15 characters long, so "Content-Length: 42" yields "
                // 42", trimmed to 42. A match behind the head belongs to the body and is ignored,
                // and a request without the header counts as having no body.
                const qsizetype length =
                    lengthAt >= 0 && lengthAt < headEnd
                        ? buffer.mid(lengthAt + 15, buffer.indexOf("\r\n", lengthAt) - lengthAt - 15)
                              .trimmed()
                              .toLongLong()
                        : 0;
                // With the head ending at 100 and a body of 42 bytes, the request is complete at
                // 146 bytes: the 4 are the blank line's two line ends.
                if (buffer.size() >= headEnd + 4 + length) {
                    buffer.remove(0, headEnd + 4 + length);
                    return true;
                }
            }
            pollfd entry{socket, POLLIN, 0};
            if (stop_) {
                return false;
            }
            if (::poll(&entry, 1, 20) <= 0) {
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

    void answer(int socket) {
        {
            std::lock_guard lock(mutex_);
            writes_.clear();
        }
        // One event is due without being asked for, since the consumer asks only after receiving a
        // piece. Setting the value also discards the surplus of the answer before, whose 500
        // requests left the counter at 501.
        wanted_ = 1;
        send(socket,
             "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
        // The head is handled before the first event arrives, as with a real model's first token.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const QByteArray event =
            "data: {\"id\":\"chatcmpl-9x\",\"object\":\"chat.completion.chunk\",\"choices\":[{"
            "\"index\":0,\"delta\":{\"content\":\" word\"},\"finish_reason\":null}]}\n\n";
        // Chunked framing: the size in hexadecimal, a line end, the data, a line end. An event of
        // 130 bytes would be announced as 82.
        const QByteArray chunk = QByteArray::number(event.size(), 16) + "\r\n" + event + "\r\n";
        for (int written = 0; written < piecesPerAnswer && !stop_;) {
            if (wanted_.load() > written) {
                // Taken before sending, so a delivery cannot appear to precede its write. The time
                // is stored only afterwards, which is why the main thread reads the list once the
                // answer has ended and not piece by piece.
                const auto now = Clock::now();
                send(socket, chunk);
                {
                    std::lock_guard lock(mutex_);
                    writes_.push_back(now);
                }
                ++written;
            } else {
                // Spins instead of sleeping, so that wake-up delays do not add up over the 500
                // events of an answer.
                std::this_thread::yield();
            }
        }
        // The empty chunk ends the body while the connection stays open for the next request. It
        // goes out after the last write time has been stored.
        send(socket, "0\r\n\r\n");
    }

    // MSG_NOSIGNAL turns writing to a closed connection into an error return; without it SIGPIPE
    // would end the process.
    static void send(int socket, const QByteArray& bytes) {
        ::send(socket, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    // Number of events of the current answer that may be written so far; raised on the main thread
    // and compared with the written count on the writer's thread.
    std::atomic<int> wanted_ = 0;
    // Guards writes_, which both threads use.
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> writes_;
};

// Takes a copy because it sorts. Needs at least one value; for an even count it returns the upper
// of the two middle ones, index 2 of 4.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() * 99 / 100];
}

void BM_EngineAddedLatency(benchmark::State& state) {
    application();
    EventLoopScheduler scheduler;
    // Declared before the engine, so it is destroyed after it and the server outlives its client.
    EventWriter writer;
    ModelServerConfiguration configuration;
    configuration.baseURL = QStringLiteral("http://127.0.0.1:%1/v1").arg(writer.port());
    configuration.model = QStringLiteral("bench-model");
    OpenAICompatibleEngine engine(configuration, std::make_shared<HttpSession>(HttpSessionConfiguration{
                                                     &scheduler, &SystemClock::shared()}));
    AnswerRequest request;
    request.instructions = QStringLiteral("Answer briefly.");
    request.prompt = QStringLiteral("Say five hundred words.");
    request.maxResponseTokens = 1000;
    request.temperature = 0.2;

    // The first piece of an answer is kept apart because it follows the opening of the request,
    // while later ones arrive on a running stream.
    std::vector<double> firstPiece;
    std::vector<double> laterPieces;
    for (auto _ : state) {
        std::vector<Clock::time_point> deliveries;
        deliveries.reserve(piecesPerAnswer);
        bool ended = false;
        const auto started = Clock::now();
        AnswerStream stream = engine.streamAnswer(request, {[&](const QString&) {
                                                                deliveries.push_back(Clock::now());
                                                                // Asked for only after the delivery time is noted,
                                                                // so the next event cannot be under way while this
                                                                // one is being timed.
                                                                writer.requestNext();
                                                            },
                                                            [&](const AnswerStream::End&) { ended = true; }});
        // The handlers run on this thread, so events must be processed here until the end handler
        // sets the flag.
        while (!ended) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        // Covers the whole answer, including the writer's 5 ms pause after the head; the latencies
        // of single pieces go into the counters instead.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        const auto writes = writer.writes();
        // Deliveries and writes are paired by index below, which is only meaningful, and within
        // bounds, when both lists are complete.
        if (deliveries.size() != piecesPerAnswer || writes.size() != piecesPerAnswer) {
            state.SkipWithError("an answer lost pieces");
            return;
        }
        for (int i = 0; i < piecesPerAnswer; ++i) {
            const double seconds = std::chrono::duration<double>(deliveries[i] - writes[i]).count();
            (i == 0 ? firstPiece : laterPieces).push_back(seconds);
        }
    }
    state.counters["first_piece_p50_us"] = median(firstPiece) * 1e6;
    state.counters["piece_p50_us"] = median(laterPieces) * 1e6;
    state.counters["piece_p99_us"] = percentile99(laterPieces) * 1e6;
}
// 40 answers give 40 samples for the first piece and 40 * 499 = 19,960 for the later ones.
BENCHMARK(BM_EngineAddedLatency)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
