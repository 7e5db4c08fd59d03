/*
 * Sends requests through CloudRequest to a scripted local server and checks what is retried, after
 * which wait, and on which session. Replies are queued per path, the request goes out through a
 * ConnectionPool, and the callback leaves its value in the fixture. Waits between tries run on a
 * virtual clock, so a test turns the event loop until a timer is pending and then advances the
 * clock. Three outcomes are told apart: transient statuses, stalls that renew the session, and
 * other transport failures.
 */
#include "Net/CloudRequest.h"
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

// The pool's configuration points at the clock, so the clock is declared first and outlives the
// pool.
class CloudRequestTest : public testing::Test {
protected:
    // Runs the pending deleteLater() calls while the members still exist, since a destructor's
    // body comes before the destruction of members.
    ~CloudRequestTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void SetUp() override {
        // The reply announces 1000 bytes but the connection closes after 10, so the client loses
        // it in mid-body. The tests below use it as a stall.
        cut.closeAfterBodyBytes = 10;
        // Served on /loop, this redirects to itself, so the client gives up with a failure that is
        // not a stall.
        loop.headers.emplace_back("Location", "/loop");
    }

    HttpRequest request(const QString& path) const {
        HttpRequest made;
        made.url = server.url(path);
        made.method = "POST";
        made.body = "{\"model\":\"m\"}";
        // No idle time-out: the only timers are the waits between tries.
        made.timeout = 0;
        return made;
    }

    void send(const QString& path, int retries) {
        // Replaces the fixture's handle but leaves an earlier result in place, so a test that
        // sends twice needs the first request to end without a callback.
        handle = CloudRequest::send(request(path), pool, retries,
                                    [this](CloudRequest::Result value) { result = std::move(value); });
    }

    // Turns the loop until the request waits or ends; a wait is then run out in virtual time.
    bool runToEnd() {
        // The bound turns endless retrying into a failed test instead of a hang.
        for (int waits = 0; waits < 10; ++waits) {
            if (!waitUntil([&] { return result.has_value() || time.pendingTimerCount() > 0; }, 10000,
                           &time)) {
                return false;
            }
            if (result) {
                return true;
            }
            // The last delay recorded belongs to the wait now pending, because the other timers
            // are off and a request has one wait at a time.
            time.advance(time.scheduledDelays().back());
        }
        return false;
    }

    VirtualTime time;
    TestHttpServer server;
    ConnectionPool pool{HttpSessionConfiguration{&time, &time}};
    RequestHandle handle;
    // Stays empty until the callback runs, which is how a test sees that a cancelled request
    // reported nothing.
    std::optional<CloudRequest::Result> result;
    ScriptedReply cut = ScriptedReply::text(200, QByteArray(1000, 'x'));
    ScriptedReply loop = ScriptedReply::text(302, "again");
};

TEST_F(CloudRequestTest, TheTransientStatuses) {
    EXPECT_EQ(CloudRequest::transientStatuses(), (std::set<int>{429, 500, 502, 503, 504, 524, 529}));
}

TEST_F(CloudRequestTest, RepeatsTransientStatusesAfterGrowingWaits) {
    server.enqueue("/t", ScriptedReply::text(503, "busy"));
    server.enqueue("/t", ScriptedReply::text(429, "slow down"));
    server.enqueue("/t", ScriptedReply::json(200, "{\"text\":\"hi\"}"));
    // Two retries allow three tries in all, which uses up the three queued replies.
    send(QStringLiteral("/t"), 2);
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->head.status, 200);
    EXPECT_EQ((*result)->body, "{\"text\":\"hi\"}");
    // The second wait is twice the first: 0.35, then 0.7.
    EXPECT_EQ(time.scheduledDelays(), (std::vector<double>{0.35, 0.7}));
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(pool.inFlight(), 0);
    // A transient status is still an answer from a working connection, so it doesn't replace the
    // session.
    EXPECT_EQ(pool.renewals(), 0);
    // Repeats go out on the same session, over the kept connection.
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(CloudRequestTest, ReturnsTheLastTransientReplyAndAnyOtherStatusAtOnce) {
    struct Case {
        std::vector<int> statuses;
        int retries;
        int returned;
        std::vector<double> waits;
    };
    // With two retries, three replies of 503 use two waits and the third reply is handed back.
    // With none, even the transient 529 comes back at once. 501 and 505 lie beside the transient
    // 500 and 502 to 504 but aren't repeated, so the set is no plain range.
    for (const Case& c : {Case{{503, 503, 503}, 2, 503, {0.35, 0.7}}, Case{{404}, 2, 404, {}},
                          Case{{529}, 0, 529, {}}, Case{{501}, 2, 501, {}}, Case{{505}, 2, 505, {}}}) {
        // A new clock for each case starts the list of delays empty, so it can be compared whole
        // with the expected waits.
        VirtualTime caseTime;
        ConnectionPool casePool{HttpSessionConfiguration{&caseTime, &caseTime}};
        // Each case has its own path, such as "/s503r2", so replies queued for one can't be served
        // to another.
        const QByteArray path = "/s" + QByteArray::number(c.returned) + "r" + QByteArray::number(c.retries);
        for (int status : c.statuses) {
            server.enqueue(path, ScriptedReply::text(status, "status " + QByteArray::number(status)));
        }
        // The server is shared by all the cases, so requests are counted from here.
        const std::size_t before = server.requestCount();
        std::optional<CloudRequest::Result> got;
        const auto sent = CloudRequest::send(request(QString::fromLatin1(path)), casePool, c.retries,
                                             [&](CloudRequest::Result value) { got = std::move(value); });
        for (int i = 0; i < 5 && !got; ++i) {
            ASSERT_TRUE(waitUntil([&] { return got.has_value() || caseTime.pendingTimerCount() > 0; }, 10000,
                                  &caseTime));
            if (!got) {
                caseTime.advance(caseTime.scheduledDelays().back());
            }
        }
        // Tests two things: that the callback ran, and that it brought a reply. An error status
        // that outlasts its retries still arrives as a reply and not as an error.
        ASSERT_TRUE(got && *got) << c.returned;
        EXPECT_EQ((*got)->head.status, c.returned);
        EXPECT_EQ((*got)->body, "status " + QByteArray::number(c.returned));
        EXPECT_EQ(caseTime.scheduledDelays(), c.waits) << c.returned;
        EXPECT_EQ(server.requestCount() - before, c.statuses.size());
        EXPECT_EQ(casePool.inFlight(), 0);
    }
}

TEST_F(CloudRequestTest, ASecondStallIsNotRetried) {
    // A fallback answers every request to the path, so the try on the renewed session is cut as
    // well.
    server.setFallback("/stall", cut);
    send(QStringLiteral("/stall"), 2);
    ASSERT_TRUE(runToEnd());
    ASSERT_FALSE(*result);
    // Cancellation is ruled out before the error inside is dereferenced below.
    ASSERT_FALSE(result->error().isCancellation());
    EXPECT_EQ(result->error().error->kind, CloudSpeechError::Kind::network);
    EXPECT_TRUE(result->error().error->description().startsWith(
        QStringLiteral("Could not reach the speech service: ")));
    // A third try would have renewed again or waited.
    EXPECT_EQ(pool.renewals(), 1);
    // The retry after a stall is immediate and schedules no wait.
    EXPECT_TRUE(time.scheduledDelays().empty());
    EXPECT_EQ(pool.inFlight(), 0);
}

TEST_F(CloudRequestTest, AStallThenAReplyRenewsOnceWithoutWaiting) {
    // The queued reply is used first and the fallback after it, so the first try is cut and the
    // next one succeeds.
    server.enqueue("/stall", cut);
    server.setFallback("/stall", ScriptedReply::text(200, "fine"));
    send(QStringLiteral("/stall"), 2);
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->body, "fine");
    EXPECT_EQ(pool.renewals(), 1);
    EXPECT_TRUE(time.scheduledDelays().empty());
}

TEST_F(CloudRequestTest, OtherFailuresAreRepeatedAfterWaitsThenReported) {
    server.setFallback("/loop", loop);
    send(QStringLiteral("/loop"), 2);
    ASSERT_TRUE(runToEnd());
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().error->kind, CloudSpeechError::Kind::network);
    // A failure that isn't a stall follows the same waits as a transient status, and the session
    // is kept.
    EXPECT_EQ(time.scheduledDelays(), (std::vector<double>{0.35, 0.7}));
    EXPECT_EQ(pool.renewals(), 0);
    EXPECT_EQ(pool.inFlight(), 0);
}

TEST_F(CloudRequestTest, WithoutRetriesATransportFailureIsReportedAtOnce) {
    server.setFallback("/loop", loop);
    send(QStringLiteral("/loop"), 0);
    ASSERT_TRUE(runToEnd());
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().error->kind, CloudSpeechError::Kind::network);
    EXPECT_TRUE(time.scheduledDelays().empty());
}

// Two retries are allowed, yet none is used: trying again can't help an address that isn't HTTP.
TEST_F(CloudRequestTest, ANonHttpAddressIsAnInvalidResponseAfterOneTry) {
    HttpRequest other = request(QStringLiteral("/"));
    other.url = QUrl(QStringLiteral("file:///etc/hostname"));
    handle =
        CloudRequest::send(other, pool, 2, [this](CloudRequest::Result value) { result = std::move(value); });
    ASSERT_TRUE(runToEnd());
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().error, CloudSpeechError::invalidResponse());
    // Counts only delays above zero, so a timer of zero length is accepted while a real wait
    // between tries is not.
    EXPECT_EQ(std::count_if(time.scheduledDelays().begin(), time.scheduledDelays().end(),
                            [](double delay) { return delay > 0; }),
              0);
    EXPECT_EQ(pool.inFlight(), 0);
}

TEST_F(CloudRequestTest, CancellingDuringAWaitOrATryEndsWithoutACallback) {
    server.setFallback("/busy", ScriptedReply::text(503, "busy"));
    // Holds an extra slot for the whole test. The pool's count stops at zero, so without this slot
    // a cancel that released twice would look the same as one that released once.
    pool.acquire();
    send(QStringLiteral("/busy"), 2);
    EXPECT_EQ(pool.inFlight(), 2);
    ASSERT_TRUE(waitUntil([&] { return time.pendingTimerCount() > 0; }, 10000, &time));
    handle.cancel();
    // Goes far past the first wait of 0.35. Had the cancelled wait survived, a second request
    // would reach the server.
    time.advance(10);
    EXPECT_EQ(pool.inFlight(), 1);
    EXPECT_EQ(server.requestCount(), 1u);

    ScriptedReply stalled = ScriptedReply::text(200, "never");
    // The server takes the request but holds back the head, so the second cancel falls in the
    // middle of a try.
    stalled.stallBeforeHead = true;
    server.enqueue("/stall", stalled);
    send(QStringLiteral("/stall"), 2);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }, 10000, &time));
    handle.cancel();
    EXPECT_EQ(pool.inFlight(), 1);
    // The server sees its connection close, so cancelling ends the transfer itself and doesn't
    // merely drop the callback.
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }, 10000, &time));
    EXPECT_FALSE(result.has_value());
    pool.release();
}

TEST_F(CloudRequestTest, ARepeatAfterAWaitLeavesASessionRenewedMeanwhile) {
    server.enqueue("/t", ScriptedReply::text(503, "busy"));
    server.enqueue("/t", ScriptedReply::text(200, "fine"));
    send(QStringLiteral("/t"), 2);
    ASSERT_TRUE(waitUntil([&] { return time.pendingTimerCount() > 0; }, 10000, &time));
    // Stands in for another request that stalls and renews the session during this one's wait.
    const auto renewed = pool.renewIfCurrent(pool.current());
    time.advance(0.35);
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->body, "fine");
    // The count is still the one renewal made above, so the repeat took the pool's current session
    // and did not replace it.
    EXPECT_EQ(pool.renewals(), 1);
}

} // namespace
} // namespace velmo::core
