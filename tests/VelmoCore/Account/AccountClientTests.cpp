/*
 * Runs the account client against an HTTP server on the loopback address and checks both ends: the
 * requests the server recorded and the value the callback received. A test scripts replies by
 * path, starts a call through a helper and waits until the callback has stored its result. One
 * virtual time is the client's clock and scheduler and is shared with the transport, so expiry
 * times can be compared exactly and a time-out can be brought on by hand.
 */
#include "Account/AccountClient.h"
#include "LoopbackAccountTransport.h"
#include "Net/HttpRequest.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/TestHttpServer.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo::core {
namespace {

using test::ScriptedReply;
using test::TestHttpServer;
using test::VirtualTime;
using test::waitUntil;

// Gives expires_in but no expires_at, so the expected expiry is the clock's time plus 60. Its
// tokens and user differ from those of the fixture's session, which shows whether a result was
// really read from the reply.
const char* const sessionReply =
    R"({"access_token":"new-access","refresh_token":"new-refresh","expires_in":60,"user":{"id":"u-9","email":"me@example.com"}})";

class AccountClientTest : public testing::Test {
protected:
    // Runs the deletions still pending from deleteLater(). The destructor's body comes before the
    // members are destroyed, so those objects go while the server, the transport and the time
    // still exist.
    ~AccountClientTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The address must say https: UnconfiguredEndpointsSendNothing shows that an http address of
    // this same server counts as not configured. The port is known only once the server member
    // exists.
    ServerEndpoints endpoints() const {
        return ServerEndpoints(QStringLiteral("https://127.0.0.1:%1/").arg(server.port()),
                               QStringLiteral("pub-key"));
    }

    // Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. The value is
    // moved out, so each result is good for one wait.
    template <typename T> T wait(std::optional<T>& result) {
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 10000, &time));
        return std::move(*result);
    }

    // The callback writes into a local by reference, so it must not run after this returns. The
    // handle is kept in a variable for the length of the wait.
    Expected<void, AccountError> sendCode(const AccountClient& target, const QString& email) {
        std::optional<Expected<void, AccountError>> result;
        auto handle = target.sendCode(email, [&](Expected<void, AccountError> value) { result = value; });
        return wait(result);
    }

    Expected<AuthSession, AccountError> verify(const AccountClient& target, const QString& email,
                                               const QString& code) {
        std::optional<Expected<AuthSession, AccountError>> result;
        auto handle =
            target.verify(email, code, [&](Expected<AuthSession, AccountError> value) { result = value; });
        return wait(result);
    }

    // Sends the fixture's session, so the server should see "old-refresh".
    Expected<AuthSession, AccountError> refresh(const AccountClient& target) {
        std::optional<Expected<AuthSession, AccountError>> result;
        auto handle =
            target.refresh(session, [&](Expected<AuthSession, AccountError> value) { result = value; });
        return wait(result);
    }

    // Comparing parsed values makes the order of members and the spacing irrelevant. A body that
    // is not JSON throws, which fails the test.
    static nlohmann::json bodyOf(const test::RecordedRequest& request) {
        return nlohmann::json::parse(request.body.begin(), request.body.end());
    }

    // The order of these members matters. They are built from top to bottom: the transport needs
    // the time, and the client needs the server's port, the time and the transport. They are
    // destroyed in reverse, so the client goes first.
    VirtualTime time;
    TestHttpServer server;
    std::shared_ptr<test::LoopbackAccountTransport> transport =
        std::make_shared<test::LoopbackAccountTransport>(time);
    AccountClient client{endpoints(), time, time, transport};
    AuthSession session{QStringLiteral("old-access"), QStringLiteral("old-refresh"), 1, QStringLiteral("u-1"),
                        QStringLiteral("old@example.com")};
};

TEST_F(AccountClientTest, SendCodeSendsTheNormalisedAddressWithTheKey) {
    server.enqueue("/auth/v1/otp", ScriptedReply::json(200, "{}"));
    EXPECT_TRUE(sendCode(client, QStringLiteral("  Me@Example.COM \n")));
    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("apikey"), "pub-key");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Nobody is signed in yet, so the request carries the public key but no bearer token.
    EXPECT_EQ(request.header("Authorization"), "");
    EXPECT_EQ(bodyOf(request), (nlohmann::json{{"email", "me@example.com"}, {"create_user", true}}));
    EXPECT_EQ(transport->sent.at(0).timeout, 15.0);
}

TEST_F(AccountClientTest, RefusedAddressesAndShortCodesSendNothing) {
    // Each address breaks one rule: two @ signs, nothing before the @, no dot in the domain, a dot
    // at the domain's start, a dot at its end, a space inside.
    for (const char* email : {"a@b@c.co", "@b.co", "a@bco", "a@.b.co", "a@b.co.", "a b@c.co"}) {
        EXPECT_EQ(sendCode(client, QString::fromUtf8(email)).error(),
                  (AccountError{AccountError::Kind::invalidEmail, {}}))
            << email;
    }
    // Without the dash, the space and the letter, five digits are left, 12345. That is too short,
    // and the client answers wrongCode itself instead of asking the server.
    EXPECT_EQ(verify(client, QStringLiteral("me@example.com"), QStringLiteral("12-3 4a5")).error(),
              (AccountError{AccountError::Kind::wrongCode, {}}));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AccountClientTest, VerifySendsTheDigitsAndReadsTheSession) {
    server.enqueue("/auth/v1/verify", ScriptedReply::json(200, sessionReply));
    // The space inside the code is removed, so the server gets "123456".
    const auto verified = verify(client, QStringLiteral(" ME@example.com"), QStringLiteral("123 456"));
    ASSERT_TRUE(verified);
    EXPECT_EQ(*verified,
              (AuthSession{QStringLiteral("new-access"), QStringLiteral("new-refresh"), time.now() + 60,
                           QStringLiteral("u-9"), QStringLiteral("me@example.com")}));
    EXPECT_EQ(bodyOf(server.requests().at(0)),
              (nlohmann::json{{"type", "email"}, {"email", "me@example.com"}, {"token", "123456"}}));

    // An empty refresh token makes the whole reply unreadable, even with status 200. The code with
    // eight digits must arrive in full and not be cut to six.
    server.enqueue("/auth/v1/verify", ScriptedReply::json(200, R"({"access_token":"a","refresh_token":""})"));
    EXPECT_EQ(verify(client, QStringLiteral("me@example.com"), QStringLiteral("12345678")).error(),
              AccountError::server(QStringLiteral("The sign-in answer from the server could not be read.")));
    EXPECT_EQ(bodyOf(server.requests().at(1))["token"], "12345678");

    server.enqueue("/auth/v1/verify",
                   ScriptedReply::json(400, R"({"error_code":"otp_expired","msg":"Token has expired"})"));
    EXPECT_EQ(verify(client, QStringLiteral("me@example.com"), QStringLiteral("123456")).error(),
              (AccountError{AccountError::Kind::wrongCode, {}}));
}

TEST_F(AccountClientTest, RefreshTakesTheNewSessionFromTheReply) {
    server.enqueue("/auth/v1/token", ScriptedReply::json(200, sessionReply));
    const auto renewed = refresh(client);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->accessToken, QStringLiteral("new-access"));
    EXPECT_EQ(renewed->userID, QStringLiteral("u-9"));
    EXPECT_EQ(renewed->email, QStringLiteral("me@example.com"));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.target, "/auth/v1/token?grant_type=refresh_token");
    // The old access token is left out; the refresh token in the body is what proves the session.
    EXPECT_EQ(request.header("Authorization"), "");
    EXPECT_EQ(bodyOf(request), (nlohmann::json{{"refresh_token", "old-refresh"}}));

    // A refused refresh token means that the user must sign in again. The 503 after it must stay a
    // server error, so that passing trouble does not look like an expired sign-in, and its "db
    // down" does not reach the message.
    server.enqueue("/auth/v1/token", ScriptedReply::json(400, R"({"error":"invalid_grant"})"));
    EXPECT_EQ(refresh(client).error(), (AccountError{AccountError::Kind::signedOut, {}}));
    server.enqueue("/auth/v1/token", ScriptedReply::json(503, R"({"msg":"db down"})"));
    EXPECT_EQ(refresh(client).error(),
              AccountError::server(
                  QStringLiteral("The TalkZaffo server is having trouble (503). Try again in a moment.")));
}

// The callback takes no value, so the 500 cannot be reported; the test only needs the callback to
// run. Unlike sendCode and refresh, this request carries the access token.
TEST_F(AccountClientTest, SignOutCarriesTheTokenAndNeverFails) {
    server.enqueue("/auth/v1/logout", ScriptedReply::json(500, "{}"));
    bool done = false;
    auto handle = client.signOut(session, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000, &time));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.header("Authorization"), "Bearer old-access");
    EXPECT_EQ(request.header("apikey"), "pub-key");
    EXPECT_EQ(request.body, "{}");
}

TEST_F(AccountClientTest, NoCookiesAndNoRedirects) {
    ScriptedReply withCookie = ScriptedReply::json(200, "{}");
    withCookie.headers.emplace_back("Set-Cookie", "sid=secret; Path=/");
    server.enqueue("/auth/v1/otp", withCookie);
    ScriptedReply moved = ScriptedReply::text(307, "moved");
    moved.headers.emplace_back("Location", "/auth/v1/elsewhere");
    server.enqueue("/auth/v1/otp", moved);
    // Following the redirect would end here with a 200, so the second sendCode would succeed and
    // the server would count three requests instead of two.
    server.setFallback("/auth/v1/elsewhere", ScriptedReply::json(200, "{}"));

    EXPECT_TRUE(sendCode(client, QStringLiteral("me@example.com")));
    EXPECT_EQ(sendCode(client, QStringLiteral("me@example.com")).error(),
              AccountError::server(QStringLiteral("The TalkZaffo server refused the request (307).")));
    ASSERT_EQ(server.requestCount(), 2u);
    // The first reply set a cookie; a client that kept it would send it back here.
    EXPECT_EQ(server.requests()[1].header("Cookie"), "");
    EXPECT_EQ(server.requests()[1].target, "/auth/v1/otp");
}

TEST_F(AccountClientTest, TransferFailuresAreNetworkErrorsWithoutSecrets) {
    // A reply of no bytes has no status line, so the call fails as a transfer and not with an HTTP
    // status.
    server.setFallback("/auth/v1/token", ScriptedReply::rawBytes({}));
    const auto failed = refresh(client);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, AccountError::Kind::network);
    // The description is text for the user, so neither the refresh token nor the key may appear in
    // it.
    EXPECT_FALSE(failed.error().description().contains(QStringLiteral("old-refresh")));
    EXPECT_FALSE(failed.error().description().contains(QStringLiteral("pub-key")));

    // The time-out runs on the injected scheduler.
    ScriptedReply stalled = ScriptedReply::json(200, sessionReply);
    stalled.stallBeforeHead = true;
    server.setFallback("/auth/v1/token", stalled);
    // The first half of the test has already added to the count, so the wait looks for growth and
    // not for a fixed number.
    const std::size_t before = server.requestCount();
    std::optional<Expected<AuthSession, AccountError>> result;
    auto handle = client.refresh(session, [&](Expected<AuthSession, AccountError> value) { result = value; });
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() > before; }, 10000, &time));
    // Time moves only after the request has arrived, so it is the stalled reply that times out.
    // The step equals the 15 second time-out that the sendCode test reads from the transport.
    time.advance(15.0);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000, &time));
    // Released only once the result is in; earlier, the session reply could arrive before the
    // time-out.
    server.releaseStalled();
    EXPECT_EQ(result->error(), AccountError::network(HttpError::timedOut().description()));
}

TEST_F(AccountClientTest, UnconfiguredEndpointsSendNothing) {
    // An http address, an https address without a key, and nothing at all. The first one points at
    // the running test server, so a request sent by mistake would be counted.
    for (const ServerEndpoints& unconfigured :
         {ServerEndpoints(QStringLiteral("http://127.0.0.1:%1").arg(server.port()), QStringLiteral("k")),
          ServerEndpoints(QStringLiteral("https://project.example"), QString()), ServerEndpoints({}, {})}) {
        const AccountClient offline(unconfigured, time, time, transport);
        const AccountError notConfigured{AccountError::Kind::notConfigured, {}};
        EXPECT_EQ(sendCode(offline, QStringLiteral("me@example.com")).error(), notConfigured);
        EXPECT_EQ(verify(offline, QStringLiteral("me@example.com"), QStringLiteral("123456")).error(),
                  notConfigured);
        EXPECT_EQ(refresh(offline).error(), notConfigured);
        // Sign-out must still call back when there is no server, or a caller waiting for it would
        // hang.
        bool done = false;
        auto handle = offline.signOut(session, [&] { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }, 10000, &time));
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
} // namespace velmo::core
