/*
 * Runs an HttpSession against a scripted server on this machine and checks what a caller receives:
 * whole replies, streamed pieces, timeouts, cancellation, error kinds, redirects and draining. A
 * typical test scripts a reply for a path, sends a request through the fixture and waits until a
 * callback has stored its outcome. The session is built on the same virtual clock the tests
 * advance by hand, so a 45-second timeout can be reached at once. Tests that need just the final
 * reply use fetch(); those about order or partial delivery collect the callbacks in a Delivery,
 * which must outlive the callbacks that write to it.
 */
#include "Net/HttpRequest.h"
#include "Net/Platform/HttpSession.h"
#include "support/EventLoopWait.h"
#include "support/TestHttpServer.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmo::core {
namespace {

using test::ScriptedReply;
using test::TestHttpServer;
using test::VirtualTime;
using test::waitUntil;

// What a streamed transfer delivered, in order.
struct Delivery {
    // Empty until the head callback has run, which is how the data callback can tell that a piece
    // came too early.
    std::optional<HttpResponseHead> head;
    std::vector<QByteArray> pieces;
    // The outer optional says whether the end callback has run, the inner one carries its error.
    // So an empty `end` means nothing has ended yet, while `*end == std::nullopt` means the
    // transfer finished without an error.
    std::optional<std::optional<HttpError>> end;
    // Sticky: once a piece has come before the head, a head arriving later does not clear it.
    bool dataBeforeHead = false;

    // The three lambdas capture `this`, so the Delivery has to stay at the same address for as
    // long as the transfer may call them.
    HttpTransfer::Handlers handlers() {
        return {[this](const HttpResponseHead& value) { head = value; },
                [this](const QByteArray& piece) {
                    dataBeforeHead = dataBeforeHead || !head;
                    pieces.push_back(piece);
                },
                [this](const std::optional<HttpError>& error) { end = error; }};
    }
    // Joins the pieces, since tests care about the bytes and their order but not about where the
    // transport split them.
    QByteArray body() const {
        QByteArray all;
        for (const auto& piece : pieces) {
            all += piece;
        }
        return all;
    }
};

// Gives a loopback port on which nothing listens. The zeroed address asks for port 0, so the
// system picks a free one; getsockname() reads the number back and the probe socket is closed
// without ever listening.
quint16 closedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname() reads this as the size of the buffer and writes back the size used, so it must
    // be set before the call.
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The port is stored in network byte order and has to be converted before it goes into a URL.
    return ntohs(address.sin_port);
}

// GoogleTest builds a new fixture for each test, so the server's connection and request counts
// start afresh and can be compared with exact numbers.
class HttpSessionTest : public testing::Test {
protected:
    // Carries out deletions still queued by deleteLater(), for every receiver, as the null pointer
    // asks. A destructor body runs before the members are destroyed, so the server and the clock
    // still exist while these objects go.
    ~HttpSessionTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The timeout is in seconds of the virtual clock, the unit that time.advance() takes.
    HttpRequest request(const QString& path, double timeout = 0) const {
        HttpRequest made;
        made.url = server.url(path);
        made.timeout = timeout;
        return made;
    }

    // Turns the callback into a return value by waiting until the callback has stored one. If the
    // wait fails, the test is marked as failed and a default HttpError is returned, so the empty
    // optional is never read.
    Expected<HttpResponse, HttpError> fetch(const HttpRequest& sent) {
        std::optional<Expected<HttpResponse, HttpError>> result;
        // The handle must be kept until the wait is over: dropping it cancels the exchange and the
        // callback would not come.
        const auto transfer =
            session->fetch(sent, [&](Expected<HttpResponse, HttpError> value) { result = value; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 10000, &time));
        return result.value_or(Unexpected{HttpError{}});
    }

    // The session receives the address of this clock, so the clock is declared first. Members are
    // destroyed in reverse order, which lets go of the session before the server and the clock.
    VirtualTime time;
    TestHttpServer server;
    std::shared_ptr<HttpSession> session =
        std::make_shared<HttpSession>(HttpSessionConfiguration{&time, &time});
};

// An HTTP error status is a value with a head and a body; HttpError is kept for exchanges that
// produced no usable reply.
TEST_F(HttpSessionTest, StatusesFlaggedAsErrorsAreStillReplies) {
    for (int status : {200, 201, 400, 401, 403, 404, 429, 500, 501, 503, 529}) {
        server.enqueue("/status",
                       ScriptedReply::json(status, "{\"status\":" + QByteArray::number(status) + "}"));
        const auto result = fetch(request(QStringLiteral("/status")));
        ASSERT_TRUE(result) << status << " " << result.error().message.toStdString();
        EXPECT_EQ(result->head.status, status);
        EXPECT_EQ(result->body, "{\"status\":" + QByteArray::number(status) + "}");
        // Looked up in lower case here and with capitals in the streaming test; both spellings
        // must find the header.
        EXPECT_EQ(result->head.header("content-type"), "application/json");
    }
    // Keep-alive: one session, one connection.
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(HttpSessionTest, SendsMethodHeadersAndBody) {
    HttpRequest sent = request(QStringLiteral("/v1/chat/completions?x=1"));
    sent.method = "POST";
    sent.setHeader("Content-Type", "application/json");
    sent.setHeader("X-Extra", "one");
    // Differs from the line above in case alone, so it replaces that value instead of adding a
    // second header, and the server must see "two".
    sent.setHeader("x-extra", "two");
    sent.body = "{\"model\":\"m\"}";
    ASSERT_TRUE(fetch(sent));
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    // The target keeps the query string, while path() on the next line drops it.
    EXPECT_EQ(recorded[0].target, "/v1/chat/completions?x=1");
    EXPECT_EQ(recorded[0].path(), "/v1/chat/completions");
    EXPECT_EQ(recorded[0].header("x-extra"), "two");
    EXPECT_EQ(recorded[0].body, "{\"model\":\"m\"}");
}

TEST_F(HttpSessionTest, StreamsChunksAsTheyArriveHeadFirst) {
    server.enqueue("/stream", ScriptedReply::eventStream(
                                  {{"data: one\n\n", 0}, {"data: two\n\n", 30}, {"data: three\n\n", 30}}));
    Delivery delivery;
    const auto transfer = session->start(request(QStringLiteral("/stream")), delivery.handlers());
    ASSERT_TRUE(waitUntil([&] { return delivery.end.has_value(); }, 10000, &time));
    EXPECT_FALSE(delivery.dataBeforeHead);
    ASSERT_TRUE(delivery.head);
    EXPECT_EQ(delivery.head->status, 200);
    EXPECT_EQ(delivery.head->header("Content-Type"), "text/event-stream");
    // Two rather than three, because neighbouring chunks may arrive merged into one piece. The
    // joined body is compared exactly instead.
    EXPECT_GE(delivery.pieces.size(), 2u);
    EXPECT_EQ(delivery.body(), "data: one\n\ndata: two\n\ndata: three\n\n");
    EXPECT_EQ(*delivery.end, std::nullopt);
}

TEST_F(HttpSessionTest, HandlersSetLaterGetWhatArrivedMeanwhileInOrder) {
    server.enqueue("/stream", ScriptedReply::eventStream({{"a", 0}, {"b", 20}, {"c", 20}}));
    bool headSeen = false;
    // The data and end handlers are left empty, so the transfer has to hold the pieces and the end
    // until setHandlers() supplies somewhere to deliver them.
    const auto transfer = session->start(request(QStringLiteral("/stream")),
                                         {[&](const HttpResponseHead&) { headSeen = true; }, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1 && headSeen; }, 10000, &time));
    // The whole stream is over before the real handlers are set, so everything the Delivery gets
    // comes from what the transfer kept.
    ASSERT_TRUE(waitUntil([&] { return transfer->isFinished(); }, 10000, &time));
    Delivery delivery;
    transfer->setHandlers(delivery.handlers());
    ASSERT_TRUE(waitUntil([&] { return delivery.end.has_value(); }, 10000, &time));
    EXPECT_EQ(delivery.body(), "abc");
    EXPECT_EQ(*delivery.end, std::nullopt);
}

TEST_F(HttpSessionTest, SilenceLongerThanTheTimeoutIsATimeoutNotACancellation) {
    ScriptedReply stalled = ScriptedReply::text(200, "late");
    // The server takes the request but sends no head, so nothing arrives that could restart the
    // timeout.
    stalled.stallBeforeHead = true;
    server.enqueue("/slow", stalled);
    Delivery delivery;
    const auto transfer = session->start(request(QStringLiteral("/slow"), 45), delivery.handlers());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    // 44.9 seconds leave the limit of 45 just unreached; the further 0.1 reaches it. The end is
    // checked without another wait, so the timeout has to be reported from within advance().
    time.advance(44.9);
    EXPECT_FALSE(delivery.end.has_value());
    time.advance(0.1);
    ASSERT_TRUE(delivery.end.has_value());
    // The line above checks that the end callback ran, this one that it brought an error rather
    // than a clean finish.
    ASSERT_TRUE(delivery.end->has_value());
    EXPECT_EQ((*delivery.end)->kind, HttpErrorKind::timedOut);
    EXPECT_TRUE((*delivery.end)->isStall());
    // The timeout must also drop the connection, which the server counts as a reply it could not
    // finish.
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }));
}

TEST_F(HttpSessionTest, EveryPieceRestartsTheTimeout) {
    server.enqueue("/stream", ScriptedReply::eventStream({{"a", 0}, {"b", 300}, {"c", 300}}));
    Delivery delivery;
    const auto transfer = session->start(request(QStringLiteral("/stream"), 45), delivery.handlers());
    ASSERT_TRUE(waitUntil([&] { return delivery.body() == "a"; }, 10000, &time));
    // The two advances add up to 80 seconds, well over the limit of 45, but no single silence
    // lasts longer than 40. A timeout counted from the start of the request would end the transfer
    // during the second one.
    time.advance(40);
    ASSERT_TRUE(waitUntil([&] { return delivery.body() == "ab"; }, 10000, &time));
    time.advance(40);
    ASSERT_TRUE(waitUntil([&] { return delivery.end.has_value(); }, 10000, &time));
    EXPECT_EQ(*delivery.end, std::nullopt);
    EXPECT_EQ(delivery.body(), "abc");
}

TEST_F(HttpSessionTest, CancellingStopsTheExchangeWithoutAnyCallback) {
    server.enqueue("/stream", ScriptedReply::eventStream({{"first", 0}, {"second", 5000}}));
    Delivery delivery;
    auto transfer = session->start(request(QStringLiteral("/stream"), 45), delivery.handlers());
    ASSERT_TRUE(waitUntil([&] { return !delivery.pieces.empty(); }, 10000, &time));
    // Releasing the handle is how a caller cancels.
    transfer.reset();
    // Goes well past the 45-second timeout, to show that the cancelled transfer leaves no timer
    // behind that would still report an end.
    time.advance(100);

    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }));
    EXPECT_FALSE(delivery.end.has_value());
}

TEST_F(HttpSessionTest, TransportFailuresMapToTheirKinds) {
    ScriptedReply cut = ScriptedReply::text(200, QByteArray(1000, 'x'));
    // The connection closes after 100 of the 1000 bytes, so the reply has a head but ends short.
    cut.closeAfterBodyBytes = 100;
    server.enqueue("/cut", cut);
    const auto lost = fetch(request(QStringLiteral("/cut")));
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().kind, HttpErrorKind::connectionLost);
    EXPECT_FALSE(lost.error().message.isEmpty());

    // A peer that answers with something other than HTTP and hangs up: the connection is lost.
    server.setFallback("/garbage", ScriptedReply::rawBytes("SPEAK FRIEND AND ENTER\r\n\r\n"));
    const auto garbage = fetch(request(QStringLiteral("/garbage")));
    ASSERT_FALSE(garbage);
    EXPECT_EQ(garbage.error().kind, HttpErrorKind::connectionLost);

    ScriptedReply loop = ScriptedReply::text(302, "again");
    // The redirect points back at its own path, so following it can never reach a final reply and
    // the client has to give up. It is a fallback because the same path is requested again and
    // again.
    loop.headers.emplace_back("Location", "/loop");
    server.setFallback("/loop", loop);
    const auto endless = fetch(request(QStringLiteral("/loop")));
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.error().kind, HttpErrorKind::other);
    EXPECT_FALSE(endless.error().isStall());

    HttpRequest refused = request(QStringLiteral("/"));
    refused.url.setPort(closedPort());
    const auto noServer = fetch(refused);
    ASSERT_FALSE(noServer);
    EXPECT_EQ(noServer.error().kind, HttpErrorKind::cannotConnectToHost);

    HttpRequest secure = request(QStringLiteral("/"));
    // Only the scheme changes, so the TLS handshake goes to the port that has just answered plain
    // HTTP.
    secure.url.setScheme(QStringLiteral("https"));
    const auto tls = fetch(secure);
    ASSERT_FALSE(tls);
    EXPECT_EQ(tls.error().kind, HttpErrorKind::secureConnectionFailed);
    EXPECT_GE(server.tlsAttempts(), 1);
}

TEST_F(HttpSessionTest, OnlyHttpAndHttpsAreSent) {
    HttpRequest other = request(QStringLiteral("/"));
    other.url = QUrl(QStringLiteral("ftp://127.0.0.1:%1/file").arg(server.port()));
    const auto result = fetch(other);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, HttpErrorKind::unsupportedScheme);
    // No connection at all shows that the scheme is refused before anything goes out on the
    // network.
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(HttpSessionTest, ABodyOverTheCapIsAnError) {
    // One byte over the limit, the smallest body that must fail.
    server.enqueue("/big", ScriptedReply::text(200, QByteArray(HttpTransfer::maxBodyBytes + 1, 'x')));
    const auto result = fetch(request(QStringLiteral("/big")));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), HttpError::bodyTooLarge());
}

TEST_F(HttpSessionTest, RequestsWithCredentialsDoNotFollowRedirects) {
    ScriptedReply redirect = ScriptedReply::text(302, "moved");
    // The target is on the same server, so the credentials rule holds even when a redirect does
    // not leave the host.
    redirect.headers.emplace_back("Location", server.url(QStringLiteral("/elsewhere")).toEncoded());
    server.setFallback("/start", redirect);
    server.setFallback("/elsewhere", ScriptedReply::text(200, "arrived"));

    HttpRequest keyed = request(QStringLiteral("/start"));
    keyed.setHeader("Authorization", "Bearer secret");
    const auto kept = fetch(keyed);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->head.status, 302);
    // A count of one proves that /elsewhere was not requested; the caller gets the 302 itself.
    EXPECT_EQ(server.requestCount(), 1u);

    HttpRequest relayKeyed = request(QStringLiteral("/start"));
    // An "apikey" header counts as a credential just as Authorization does. The total rises from 1
    // to 2, again without a request for the target.
    relayKeyed.setHeader("apikey", "publishable");
    ASSERT_TRUE(fetch(relayKeyed));
    EXPECT_EQ(server.requestCount(), 2u);

    const auto followed = fetch(request(QStringLiteral("/start")));
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->head.status, 200);
    EXPECT_EQ(followed->body, "arrived");
    EXPECT_EQ(server.requests().back().path(), "/elsewhere");
}

TEST_F(HttpSessionTest, ADrainedSessionFinishesItsRequestsThenGoes) {
    server.enqueue("/slow", ScriptedReply::eventStream({{"part one ", 0}, {"part two", 100}}));
    Delivery delivery;
    auto transfer = session->start(request(QStringLiteral("/slow")), delivery.handlers());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    // Watches the lifetime of the session without prolonging it.
    std::weak_ptr<HttpSession> drained = session;
    session->drain();
    // After drain() a new request fails and does not reach the server, while the one already
    // running goes on.
    const auto refused = fetch(request(QStringLiteral("/other")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(server.requestCount(), 1u);
    // Gives up the fixture's own reference. The session must still live, since it has an
    // unfinished transfer.
    session.reset();
    EXPECT_FALSE(drained.expired());
    ASSERT_TRUE(waitUntil([&] { return delivery.end.has_value(); }, 10000, &time));
    EXPECT_EQ(*delivery.end, std::nullopt);
    EXPECT_EQ(delivery.body(), "part one part two");
    // The `transfer` handle is still held here, so a handle must not keep a drained session alive
    // once its work is done.
    EXPECT_TRUE(drained.expired());
}

} // namespace
} // namespace velmo::core
