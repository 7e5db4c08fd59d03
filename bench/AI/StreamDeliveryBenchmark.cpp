// Delivery latency of a streamed reply: from the moment a piece's bytes are written to the socket
// to the moment its text reaches the consumer on the main thread, through the session's transfer,
// the line splitter and the event parser. The writer is a plain socket thread on 127.0.0.1.
#include "AI/EventStreamLineSplitter.h"
#include "AI/ServerSentEventParser.h"
#include "Net/HttpRequest.h"
#include "Net/Platform/HttpSession.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"

#include <QCoreApplication>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace velmo::core;
using Clock = std::chrono::steady_clock;

QCoreApplication& application() {
    // These must live as long as the application, which refers to them instead of copying them.
    static int argc = 1;
    static char name[] = "StreamDeliveryBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Accepts one connection, reads the request, answers with a chunked event stream and then writes
// one event each time the consumer asks for the next.
class PieceWriter {
public:
    PieceWriter() {
        // Port zero lets the kernel choose a free port, which getsockname() then reports. The
        // thread comes last, when the listener is ready to accept.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~PieceWriter() {
        // The flag is checked only in the writing loop, not while accepting or reading. The
        // benchmark has waited for the response head by then, so the thread is past both and the
        // join can return.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }
    // Each call permits one more event on the connection.
    void requestPiece() { wanted_.fetch_add(1); }
    // Rebuilds the time point from the bare tick count, the form in which it is shared between the
    // threads.
    Clock::time_point lastWrite() const { return Clock::time_point(Clock::duration(lastWrite_.load())); }

private:
    void run() {
        const int socket = ::accept(listener_, nullptr, nullptr);
        QByteArray request;
        char buffer[4096];
        // The head may arrive in several parts, so reading goes on until its closing blank line.
        // Any body bytes still in the socket are not read, as the reply does not depend on them.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
            if (count <= 0) {
                ::close(socket);
                return;
            }
            request.append(buffer, count);
        }
        send(socket,
             "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray event =
            "data: {\"id\":\"chatcmpl-9x\",\"object\":\"chat.completion.chunk\",\"choices\":[{"
            "\"index\":0,\"delta\":{\"content\":\" word\"},\"finish_reason\":null}]}\n\n";
        // The size line is hexadecimal and leaves out the line end after the data, as chunked
        // encoding requires.
        const QByteArray chunk = QByteArray::number(event.size(), 16) + "\r\n" + event + "\r\n";
        int written = 0;
        while (!stop_) {
            if (wanted_.load() > written) {
                // Stored before sending, so the value is in place when the consumer sees the
                // event. It is not overwritten too early either: the next piece is requested only
                // after this one has been measured.
                lastWrite_ = Clock::now().time_since_epoch().count();
                send(socket, chunk);
                ++written;
            } else {
                // Spinning picks up a request without the delay of waking a sleeping thread.
                std::this_thread::yield();
            }
        }
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }
    // If the client has already closed the connection, MSG_NOSIGNAL makes this fail quietly
    // instead of raising SIGPIPE.
    static void send(int socket, const QByteArray& bytes) {
        ::send(socket, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    // A total for the whole connection that is never reset; run() compares it with its own count
    // of written events.
    std::atomic<int> wanted_ = 0;
    // Ticks of the steady clock, the same clock that times the delivery, so the two can be
    // subtracted.
    std::atomic<Clock::rep> lastWrite_ = 0;
};

void BM_PieceDeliveryLatency(benchmark::State& state) {
    application();
    EventLoopScheduler scheduler;
    auto session =
        std::make_shared<HttpSession>(HttpSessionConfiguration{&scheduler, &SystemClock::shared()});
    PieceWriter writer;

    EventStreamLineSplitter splitter;
    ServerSentEventParser parser;
    // Written by the handlers and read by the loops below. Both run on the main thread, so plain
    // variables are enough.
    int delivered = 0;
    Clock::time_point deliveredAt;
    bool headArrived = false;
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(writer.port()));
    request.method = "POST";
    request.timeout = 0;
    const auto transfer =
        session->start(request, {[&](const HttpResponseHead&) { headArrived = true; },
                                 [&](const QByteArray& piece) {
                                     splitter.feed(piece, [&](QByteArrayView line) {
                                         for (const auto& event : parser.consume(line)) {
                                             // Only text counts as a delivery; another kind of
                                             // event would otherwise end the wait below before the
                                             // piece has arrived.
                                             if (event.kind == ServerSentEventParser::Event::Kind::delta) {
                                                 deliveredAt = Clock::now();
                                                 ++delivered;
                                             }
                                         }
                                     });
                                 },
                                 {}});
    // Waiting for the head keeps connecting and sending the request out of the first sample.
    while (!headArrived) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    std::vector<double> latencies;
    for (auto _ : state) {
        // One piece is under way at a time, so the wait ends exactly when the requested one
        // arrives.
        const int target = delivered + 1;
        writer.requestPiece();
        while (delivered < target) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        const double seconds = std::chrono::duration<double>(deliveredAt - writer.lastWrite()).count();
        latencies.push_back(seconds);
        // Reports the time from write to delivery alone, without the wait for the writer thread to
        // notice the request.
        state.SetIterationTime(seconds);
    }
    // Sorting makes the percentiles plain index lookups: of 2,000 samples the median is at 1,000,
    // the 99th percentile at 1,980 and the maximum at the end.
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_us"] = latencies[latencies.size() / 2] * 1e6;
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100] * 1e6;
    state.counters["max_us"] = latencies.back() * 1e6;
}
BENCHMARK(BM_PieceDeliveryLatency)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
