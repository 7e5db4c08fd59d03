/*
 * Checks HedgedOpening, which opens an HTTP transfer and starts a second connection on a renewed
 * session when the first is slow to answer. Whichever connection delivers a head first wins and
 * the other is cancelled; a failure is reported once no connection is left that could win. The
 * tests script the order of events with stalled or delayed replies on a local server and a virtual
 * clock. They wait for the first request to arrive before moving the clock, so that the queued
 * replies go to the intended connections.
 */
#include "Net/ConnectionPool.h"
#include "Net/HedgedOpening.h"
#include "Net/HttpRequest.h"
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

constexpr double stallDelay = 4.0;

// Finds a port that refuses connections: it binds a socket, reads the port number and closes the
// socket without ever listening on it.
quint16 closedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialization leaves the port at 0, which asks the system to choose a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname reads this as the size of the buffer and writes back the size of the address.
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The port is stored in network byte order.
    return ntohs(address.sin_port);
}

class HedgedOpeningTest : public testing::Test {
protected:
    // Delivers the deferred deletions while the clock, server and pool are still there.
    ~HedgedOpeningTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    HttpRequest request(const QByteArray& body = {}) const {
        HttpRequest made;
        made.url = server.url(QStringLiteral("/v1/chat/completions"));
        made.method = "POST";
        made.body = body;
        // With the idle time-out off, the hedge is the only timer. Tests that need a time-out set
        // their own.
        made.timeout = 0;
        return made;
    }

    // A success hands over ownership of the transfer, which the fixture keeps so that the body can
    // go on arriving after the opening is done.
    void open(const HttpRequest& sent, bool hedged = true) {
        auto done = [this](Expected<std::unique_ptr<HttpTransfer>, HttpError> value) {
            if (value) {
                opened = std::move(value.value());
                // The handlers are set inside the callback, so they are in place before control
                // returns to the event loop.
                opened->setHandlers({{},
                                     [this](const QByteArray& piece) { body += piece; },
                                     [this](const auto& error) { end = error; }});
            } else {
                failure = value.error();
            }
        };
        handle = hedged ? HedgedOpening::open(sent, pool, stallDelay, std::move(done))
                        : HedgedOpening::openUnhedged(sent, pool, std::move(done));
    }

    // True once the opening has been decided either way. A winner's body may still be on its way,
    // which is what end tells.
    bool settled() const { return opened || failure; }

    static ScriptedReply stalled(ScriptedReply reply = ScriptedReply::eventStream({{"data: first\n\n", 0}})) {
        // The server reads the request but sends no head, so this connection can't win.
        reply.stallBeforeHead = true;
        return reply;
    }

    VirtualTime time;
    TestHttpServer server;
    ConnectionPool pool{HttpSessionConfiguration{&time, &time}};
    RequestHandle handle;
    std::unique_ptr<HttpTransfer> opened;
    std::optional<HttpError> failure;
    QByteArray body;
    // The outer optional is empty while the transfer runs. Once it ends, the inner one is empty
    // for a clean end or holds the error.
    std::optional<std::optional<HttpError>> end;
};

TEST_F(HedgedOpeningTest, TheDelayGrowsWithTheBody) {
    EXPECT_DOUBLE_EQ(HedgedOpening::hedgeDelay(stallDelay, 0), 4.0);
    // Adds one second for each 150,000 bytes of body, so 600,000 bytes give 4 + 4 = 8 seconds. A
    // large upload then isn't taken for a stall.
    EXPECT_DOUBLE_EQ(HedgedOpening::hedgeDelay(stallDelay, 150'000), 5.0);
    EXPECT_DOUBLE_EQ(HedgedOpening::hedgeDelay(stallDelay, 600'000), 8.0);
    open(request(QByteArray(600'000, 'x')));
    EXPECT_EQ(time.scheduledDelays(), std::vector<double>{8.0});
}

TEST_F(HedgedOpeningTest, AStalledFirstConnectionGetsASecondThatWins) {
    server.enqueue("/v1/chat/completions", stalled());
    server.enqueue("/v1/chat/completions", ScriptedReply::eventStream({{"data: second\n\n", 0}}));
    const auto starting = pool.current();
    open(request());
    // The first request must have taken the stalled reply from the queue before the clock moves,
    // or the second connection might get it.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    // Stops just short of the 4 second delay to show that nothing happens early; the next step
    // reaches it.
    time.advance(3.9);
    EXPECT_EQ(pool.renewals(), 0);
    time.advance(0.1);

    EXPECT_EQ(pool.renewals(), 1);
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 10000, &time));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->head()->status, 200);
    EXPECT_EQ(body, "data: second\n\n");
    EXPECT_EQ(*end, std::nullopt);
    // The loser is cancelled: its connection is closed while the server still holds its head.
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }, 10000, &time));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].connection, requests[1].connection);
    // The second connection repeats the full request, body included.
    EXPECT_EQ(requests[0].body, requests[1].body);
    EXPECT_NE(pool.current(), starting);
}

TEST_F(HedgedOpeningTest, TheFirstConnectionCanStillWinAfterTheHedge) {
    ScriptedReply late = ScriptedReply::eventStream({{"data: first\n\n", 0}});
    // Delays the head in real time, while the hedge runs on virtual time, so the second connection
    // starts before this head arrives.
    late.delayBeforeHeadMs = 200;
    server.enqueue("/v1/chat/completions", late);
    server.enqueue("/v1/chat/completions", stalled());
    open(request());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    time.advance(4.0);
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 10000, &time));
    EXPECT_EQ(body, "data: first\n\n");
    EXPECT_EQ(server.requestCount(), 2u);
    // This time the abandoned reply belongs to the second connection.
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }, 10000, &time));
}

TEST_F(HedgedOpeningTest, AnEarlyStallStartsTheReplacementAtOnceAndNoThird) {
    HttpRequest refused = request();
    // The replacement goes to the same closed port, so both connections are refused and the
    // opening fails.
    refused.url.setPort(closedPort());
    open(refused);
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 10000, &time));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, HttpErrorKind::cannotConnectToHost);
    EXPECT_EQ(pool.renewals(), 1);
    // Runs well past the 4 second delay to show that the hedge timer was dropped when the early
    // stall started the replacement.
    time.advance(60);
    EXPECT_EQ(pool.renewals(), 1);
    EXPECT_EQ(time.pendingTimerCount(), 0u);
}

TEST_F(HedgedOpeningTest, AnEarlyStallsReplacementCanWin) {
    server.enqueue("/v1/chat/completions", stalled());
    server.setFallback("/v1/chat/completions", ScriptedReply::eventStream({{"data: replacement\n\n", 0}}));
    HttpRequest impatient = request();
    // Shorter than the hedge delay of 4 seconds, so the first connection times out before the
    // hedge is due.
    impatient.timeout = 2;
    open(impatient);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    time.advance(2);
    EXPECT_EQ(pool.renewals(), 1);
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 10000, &time));
    EXPECT_EQ(body, "data: replacement\n\n");
    // Passes the moment at which the hedge would have fired; the count below stays at two
    // requests.
    time.advance(10);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HedgedOpeningTest, AnotherKindOfFailureFailsAtOnceWithoutASecondConnection) {
    // 307 keeps the method and body across the redirect, and the address points back at itself, so
    // the client ends with an error that is not a stall.
    ScriptedReply loop = ScriptedReply::text(307, "again");
    loop.headers.emplace_back("Location", "/v1/chat/completions");
    server.setFallback("/v1/chat/completions", loop);
    open(request());
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 10000, &time));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, HttpErrorKind::other);
    EXPECT_EQ(pool.renewals(), 0);
    EXPECT_EQ(time.pendingTimerCount(), 0u);
}

TEST_F(HedgedOpeningTest, AfterTheHedgeOnlyTheLastFailureEndsTheOpening) {
    server.enqueue("/v1/chat/completions", stalled());
    ScriptedReply loop = ScriptedReply::text(307, "again");
    loop.headers.emplace_back("Location", "/loop");
    server.setFallback("/loop", loop);
    server.enqueue("/v1/chat/completions", loop);
    HttpRequest sent = request();
    // Longer than the hedge delay, so the first connection is still waiting at 4 seconds when the
    // second starts, and times out at 6.
    sent.timeout = 6;
    open(sent);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    time.advance(4);
    // The second connection fails first (a redirect loop): that is only recorded.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() > 40; }, 10000, &time));
    // The condition is never true, so this only turns the event loop for a while and gives the
    // second connection's failure time to arrive.
    waitUntil([] { return false; }, 200, &time);
    EXPECT_FALSE(settled());
    // Then the first times out, and its failure ends the opening.
    time.advance(2);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(failure);
    // The error reported is the first connection's time-out, which came last, and not the redirect
    // failure recorded before it.
    EXPECT_EQ(failure->kind, HttpErrorKind::timedOut);
    EXPECT_EQ(pool.renewals(), 1);
}

TEST_F(HedgedOpeningTest, TwoOpeningsStalledOnOneSessionRenewItOnce) {
    server.enqueue("/v1/chat/completions", stalled());
    server.enqueue("/v1/chat/completions", stalled());
    server.setFallback("/v1/chat/completions", ScriptedReply::eventStream({{"data: x\n\n", 0}}));
    std::vector<std::unique_ptr<HttpTransfer>> winners;
    auto collect = [&](Expected<std::unique_ptr<HttpTransfer>, HttpError> value) {
        ASSERT_TRUE(value);
        winners.push_back(std::move(value.value()));
    };
    auto first = HedgedOpening::open(request(), pool, stallDelay, collect);
    auto second = HedgedOpening::open(request(), pool, stallDelay, collect);
    // Both stalled replies must be taken before the hedges fire, so that the two replacements get
    // the fallback.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }, 10000, &time));
    time.advance(4.0);
    ASSERT_TRUE(waitUntil([&] { return winners.size() == 2; }, 10000, &time));
    // Both hedges fire in the same step, but each asks to replace the same session, so the second
    // request for a renewal finds it done.
    EXPECT_EQ(pool.renewals(), 1);
}

TEST_F(HedgedOpeningTest, UnhedgedAStallEndsTheOpeningWithoutASecondConnection) {
    server.enqueue("/v1/chat/completions", stalled());
    server.setFallback("/v1/chat/completions", ScriptedReply::eventStream({{"data: second\n\n", 0}}));
    HttpRequest slow = request();
    slow.timeout = 30;
    open(slow, false);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    // Stops at the moment a hedge would fire and then runs the other 26 seconds, so both parts of
    // the 30 second time-out are passed through.
    time.advance(stallDelay);
    time.advance(30 - stallDelay);
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 10000, &time));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, HttpErrorKind::timedOut);

    // Clears the first outcome; settled() would otherwise be true at once.
    failure.reset();
    HttpRequest refused = request();
    refused.url.setPort(closedPort());
    open(refused, false);
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 10000, &time));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, HttpErrorKind::cannotConnectToHost);
    // The refused connection never reached this server, so the one request is from the first half,
    // and neither half opened a second connection.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(pool.renewals(), 0);
    EXPECT_EQ(time.pendingTimerCount(), 0u);
}

TEST_F(HedgedOpeningTest, CancellingClosesEveryConnectionWithoutACallback) {
    // A fallback stalls every request, so neither connection can win before the cancel.
    server.setFallback("/v1/chat/completions", stalled());
    open(request());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    time.advance(4.0);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }, 10000, &time));
    handle.cancel();
    // Both connections close, the hedge as well as the first, so the handle covers the whole
    // opening.
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 2; }, 10000, &time));
    time.advance(60);
    EXPECT_FALSE(settled());
}

} // namespace
} // namespace velmo::core
