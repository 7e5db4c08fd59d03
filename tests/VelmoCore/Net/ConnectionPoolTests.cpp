/*
 * Checks when a ConnectionPool replaces its HttpSession and how it counts the requests in flight.
 * The first tests drive the pool by hand on a virtual clock, pairing acquire with release. The
 * later ones send real requests through data(), which takes a slot, retries one stall on a renewed
 * session and gives the slot back at the end. A renewal names the session it wants replaced, so
 * several stalls on one session lead to a single new one.
 */
#include "Net/ConnectionPool.h"
#include "Net/HttpRequest.h"
#include "support/EventLoopWait.h"
#include "support/TestHttpServer.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using test::ScriptedReply;
using test::TestHttpServer;
using test::VirtualTime;
using test::waitUntil;

class ConnectionPoolTest : public testing::Test {
protected:
    // Sessions and transfers may be waiting for deleteLater(), so those events are delivered
    // before the clock, server and pool are destroyed.
    ~ConnectionPoolTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    HttpRequest request(const QString& path) const {
        HttpRequest made;
        made.url = server.url(path);
        // Turns the idle time-out off, so a delay on the clock could only come from a wait before
        // a retry.
        made.timeout = 0;
        return made;
    }

    // Sends 10 of 1000 bytes and then closes, which the client sees as a lost connection after a
    // good head.
    static ScriptedReply cutMidBody() {
        ScriptedReply cut = ScriptedReply::text(200, QByteArray(1000, 'x'));
        cut.closeAfterBodyBytes = 10;
        return cut;
    }

    VirtualTime time;
    TestHttpServer server;
    ConnectionPool pool{HttpSessionConfiguration{&time, &time}};
};

TEST_F(ConnectionPoolTest, RenewsOnlyAfterMoreThan25IdleSeconds) {
    const auto first = pool.current();
    // Exactly 25 seconds is still allowed; the session is replaced only above that.
    time.advance(25.0);
    EXPECT_EQ(pool.acquire(), first);
    pool.release();
    // The idle time starts again at the release just before, so this is 25.001 seconds and not
    // 50.001.
    time.advance(25.001);
    const auto renewed = pool.acquire();
    EXPECT_NE(renewed, first);
    EXPECT_EQ(pool.renewals(), 1);
    // The old session is told to finish what it has and take no part in new requests.
    EXPECT_TRUE(first->isDraining());
    EXPECT_EQ(pool.current(), renewed);
    pool.release();
    EXPECT_EQ(pool.inFlight(), 0);
}

TEST_F(ConnectionPoolTest, IdleTimeCountsFromTheLastReleaseAndNeverWhileInFlight) {
    pool.acquire();
    time.advance(3600);
    // An hour has passed, but the first request still holds its slot, so the session isn't idle
    // and stays.
    pool.acquire();
    EXPECT_EQ(pool.renewals(), 0);
    EXPECT_EQ(pool.inFlight(), 2);
    pool.release();
    time.advance(20);
    pool.release();
    // 40 seconds have gone by since the first release but only 20 since the last. Counting from
    // the first would renew the session.
    time.advance(20);
    pool.acquire();
    EXPECT_EQ(pool.renewals(), 0);
    pool.release();
}

TEST_F(ConnectionPoolTest, ExtraReleasesNeverGoBelowZero) {
    pool.release();
    pool.release();
    EXPECT_EQ(pool.inFlight(), 0);
    time.advance(26);
    pool.acquire();
    // Had the two extra releases taken the count to -2, this would read -1, and later checks for
    // an idle pool would go wrong.
    EXPECT_EQ(pool.inFlight(), 1);
    EXPECT_EQ(pool.renewals(), 1);
    pool.release();
}

TEST_F(ConnectionPoolTest, SeveralStallsOnOneSessionRenewItOnce) {
    const auto stalled = pool.current();
    const auto first = pool.renewIfCurrent(stalled);
    // The session named here is no longer the current one, so the call returns the existing
    // replacement and makes no other.
    const auto second = pool.renewIfCurrent(stalled);
    EXPECT_EQ(pool.renewals(), 1);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, stalled);
}

TEST_F(ConnectionPoolTest, AnAdoptedSessionIsRenewedFromItsConfiguration) {
    auto adopted = std::make_shared<HttpSession>(HttpSessionConfiguration{&time, &time});
    ConnectionPool own(adopted);
    EXPECT_EQ(own.current(), adopted);
    const auto renewed = own.renewIfCurrent(adopted);
    EXPECT_NE(renewed, adopted);
    // The replacement is built from the adopted session's own configuration, so it keeps the same
    // clock.
    EXPECT_EQ(renewed->configuration(), adopted->configuration());
}

TEST_F(ConnectionPoolTest, TheSharedPoolIsOne) {
    EXPECT_EQ(&ConnectionPool::shared(), &ConnectionPool::shared());
    EXPECT_EQ(ConnectionPool::shared().inFlight(), 0);
}

TEST_F(ConnectionPoolTest, DataRetriesAStallOnceAtOnceOnARenewedSession) {
    // The first try is cut in mid-body and later ones get a 503, so the test meets a stall and an
    // error status in one call.
    server.enqueue("/speech", cutMidBody());
    server.setFallback("/speech", ScriptedReply::text(503, "busy"));
    std::optional<Expected<HttpResponse, HttpError>> result;
    const auto handle = pool.data(request(QStringLiteral("/speech")), [&](auto value) { result = value; });
    // The slot is taken before data() returns, not when the network starts.
    EXPECT_EQ(pool.inFlight(), 1);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000, &time));
    ASSERT_TRUE(*result);
    // Statuses are the caller's business.
    EXPECT_EQ((*result)->head.status, 503);
    EXPECT_EQ(pool.renewals(), 1);
    EXPECT_EQ(pool.inFlight(), 0);
    EXPECT_TRUE(time.scheduledDelays().empty());
    // The network layer may itself send a request again on a dropped connection, so the server
    // can see more tries than we make; ours is the one on the renewed session.
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    // The new session opens its own connection and doesn't reuse one from the session that
    // stalled.
    EXPECT_NE(requests.front().connection, requests.back().connection);
}

TEST_F(ConnectionPoolTest, DataReturnsTheSecondStallAndOtherFailuresUnchanged) {
    server.setFallback("/speech", cutMidBody());
    std::optional<Expected<HttpResponse, HttpError>> result;
    auto handle = pool.data(request(QStringLiteral("/speech")), [&](auto value) { result = value; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000, &time));
    ASSERT_FALSE(*result);
    // The second stall reaches the caller as the plain transport error.
    EXPECT_EQ(result->error().kind, HttpErrorKind::connectionLost);
    // A third try would have renewed again.
    EXPECT_EQ(pool.renewals(), 1);

    ScriptedReply loop = ScriptedReply::text(302, "again");
    loop.headers.emplace_back("Location", "/loop");
    server.setFallback("/loop", loop);
    // Without this the wait below would end at once on the earlier result.
    result.reset();
    handle = pool.data(request(QStringLiteral("/loop")), [&](auto value) { result = value; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000, &time));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind, HttpErrorKind::other);
    // Still the renewal from the first half: a redirect loop is no stall, so it causes neither a
    // retry nor a new session.
    EXPECT_EQ(pool.renewals(), 1);
    EXPECT_EQ(pool.inFlight(), 0);
}

TEST_F(ConnectionPoolTest, TwoRequestsStalledOnOneSessionShareOneRenewal) {
    server.enqueue("/a", cutMidBody());
    server.setFallback("/a", ScriptedReply::text(200, "a"));
    server.enqueue("/b", cutMidBody());
    server.setFallback("/b", ScriptedReply::text(200, "b"));
    std::optional<Expected<HttpResponse, HttpError>> a;
    std::optional<Expected<HttpResponse, HttpError>> b;
    const auto first = pool.data(request(QStringLiteral("/a")), [&](auto value) { a = value; });
    const auto second = pool.data(request(QStringLiteral("/b")), [&](auto value) { b = value; });
    ASSERT_TRUE(waitUntil([&] { return a.has_value() && b.has_value(); }, 10000, &time));
    ASSERT_TRUE(*a);
    ASSERT_TRUE(*b);
    EXPECT_EQ((*a)->body, "a");
    EXPECT_EQ((*b)->body, "b");
    // Both requests began on the same session. The first stall replaces it, and the second finds
    // the replacement already there.
    EXPECT_EQ(pool.renewals(), 1);
    EXPECT_EQ(pool.inFlight(), 0);
}

TEST_F(ConnectionPoolTest, ARenewalDrainsTheOldSessionWithoutCancellingIt) {
    // The late piece keeps the request running while the session is replaced.
    server.enqueue("/slow", ScriptedReply::eventStream({{"early ", 0}, {"late", 150}}));
    server.setFallback("/quick", ScriptedReply::text(200, "quick"));
    std::optional<Expected<HttpResponse, HttpError>> slow;
    const auto running = pool.data(request(QStringLiteral("/slow")), [&](auto value) { slow = value; });
    // A weak pointer watches the session without keeping it alive, which the last check of this
    // test depends on.
    const std::weak_ptr<HttpSession> old = pool.current();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    pool.renewIfCurrent(old.lock());

    std::optional<Expected<HttpResponse, HttpError>> quick;
    const auto next = pool.data(request(QStringLiteral("/quick")), [&](auto value) { quick = value; });
    ASSERT_TRUE(waitUntil([&] { return slow.has_value() && quick.has_value(); }, 10000, &time));
    ASSERT_TRUE(*slow);
    // The whole body arrives, so the renewal didn't cut off the request already running on the old
    // session.
    EXPECT_EQ((*slow)->body, "early late");
    ASSERT_TRUE(*quick);
    const auto requests = server.requests();
    EXPECT_NE(requests[0].connection, requests[1].connection);
    // Once its last request has ended, nothing holds the old session and it is freed.
    EXPECT_TRUE(old.expired());
}

TEST_F(ConnectionPoolTest, CancellingDataReleasesItsSlotWithoutACallback) {
    ScriptedReply stalled = ScriptedReply::text(200, "never");
    stalled.stallBeforeHead = true;
    server.enqueue("/stall", stalled);
    bool called = false;
    auto handle = pool.data(request(QStringLiteral("/stall")), [&](auto) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    handle.cancel();
    // The slot is back as soon as cancel() returns, without another turn of the event loop.
    EXPECT_EQ(pool.inFlight(), 0);
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }, 10000, &time));
    EXPECT_FALSE(called);
}

} // namespace
} // namespace velmo::core
