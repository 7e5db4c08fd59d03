/*
 * Checks the parts of the account code that need no network: the wording of each error, the choice
 * of an error for a failed reply, the test for an email address, and the reading of a session from
 * a reply. All are called directly with literal input, and the current time is passed in as a
 * number. Messages are compared in full, so a change of wording has to be made here too.
 */
#include "Account/AccountClient.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using Kind = AccountError::Kind;

// Only the network and server kinds are given text here: network puts a sentence in front of it,
// server shows it unchanged. The other kinds have fixed wording.
TEST(AccountErrorTest, Descriptions) {
    EXPECT_EQ(AccountError::network(QStringLiteral("Connection refused")).description(),
              QStringLiteral("TalkZaffo could not reach its server: Connection refused"));
    EXPECT_EQ(AccountError::server(QStringLiteral("Nope.")).description(), QStringLiteral("Nope."));
    EXPECT_EQ((AccountError{Kind::notConfigured, {}}.description()),
              QStringLiteral("This copy of TalkZaffo is not connected to its server."));
    EXPECT_EQ((AccountError{Kind::invalidEmail, {}}.description()),
              QStringLiteral("That email address does not look right."));
    EXPECT_EQ(
        (AccountError{Kind::wrongCode, {}}.description()),
        QStringLiteral("That code is wrong or has expired. Check the latest email, or send a new code."));
    EXPECT_EQ((AccountError{Kind::tooManyRequests, {}}.description()),
              QStringLiteral("Too many tries. Wait a minute, then try again."));
    EXPECT_EQ((AccountError{Kind::signedOut, {}}.description()),
              QStringLiteral("Your sign-in has expired. Please sign in again."));
}

TEST(AccountErrorTest, FailedRepliesMapInTableOrder) {
    struct Case {
        int status;
        const char* body;
        // Matters for a 401: the same "JWT expired" body means signedOut when this is true, and is
        // shown as the server's own text when it is false.
        bool signedIn;
        AccountError expected;
    };
    const auto server = [](const char* text) { return AccountError::server(QString::fromUtf8(text)); };
    // Several rows fit more than one rule and so fix the order. Status 429 wins over otp_expired.
    // A rate limit is found inside a longer code and in any case. An error_code that is a number
    // is passed over, and code is read instead. The server's own text may come from msg, message
    // or error_description; with none of them, or a body that is not JSON, the message names the
    // status. From 500 up, and for status 0, the server's text is never shown.
    const Case cases[] = {
        {429, R"({"error_code":"otp_expired"})", false, {Kind::tooManyRequests, {}}},
        {400, R"({"error_code":"over_email_send_RATE_LIMIT"})", false, {Kind::tooManyRequests, {}}},
        {400, R"({"error_code":"otp_expired","msg":"x"})", false, {Kind::wrongCode, {}}},
        {403, R"({"msg":"Token has expired or is invalid"})", false, {Kind::wrongCode, {}}},
        {422, R"({"code":"validation_failed"})", false, {Kind::invalidEmail, {}}},
        {400, R"({"error_code":"email_address_invalid"})", false, {Kind::invalidEmail, {}}},
        {400, R"({"error_code":"email_address_not_authorized"})", false,
         server("TalkZaffo cannot email this address yet. Try again later.")},
        {400, R"({"error_code":"refresh_token_not_found"})", false, {Kind::signedOut, {}}},
        {404, R"({"error_code":"session_not_found"})", false, {Kind::signedOut, {}}},
        {400,
         R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})",
         false,
         {Kind::signedOut, {}}},
        {401, R"({"msg":"JWT expired"})", true, {Kind::signedOut, {}}},
        {401, R"({"msg":"JWT expired"})", false, server("JWT expired")},
        {400, R"({"error_code":5,"code":"otp_expired"})", false, {Kind::wrongCode, {}}},
        {400, R"({"message":"Signups not allowed"})", false, server("Signups not allowed")},
        {400, R"({"error_description":"described"})", false, server("described")},
        {400, "", false, server("The TalkZaffo server refused the request (400).")},
        {302, "<html>moved</html>", false, server("The TalkZaffo server refused the request (302).")},
        {502, R"({"msg":"upstream secret detail"})", false,
         server("The TalkZaffo server is having trouble (502). Try again in a moment.")},
        {500, R"({"msg":"x"})", true,
         server("The TalkZaffo server is having trouble (500). Try again in a moment.")},
        {0, "", false, server("The TalkZaffo server is having trouble (0). Try again in a moment.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountClient::error(c.status, c.body, c.signedIn), c.expected)
            << c.status << " " << c.body;
    }
}

TEST(AccountErrorTest, WhatLooksLikeAnAddress) {
    for (const char* good : {"a@b.co", "first.last+tag@mail.example.org"}) {
        EXPECT_TRUE(AccountClient::looksLikeEmail(QString::fromUtf8(good))) << good;
    }
    // Adds the empty string and an address with nothing after the @ to the addresses that
    // AccountClientTests expects sendCode to refuse.
    for (const char* bad : {"a@b@c.co", "@b.co", "a@bco", "a@.b.co", "a@b.co.", "a b@c.co", "", "a@"}) {
        EXPECT_FALSE(AccountClient::looksLikeEmail(QString::fromUtf8(bad))) << bad;
    }
}

TEST(AccountErrorTest, ReadsSessionsAndTheirExpiry) {
    const double now = 1'750'000'000;
    // When both are present, expires_at wins and keeps its fraction; expires_in would have given
    // 1750000005.
    const auto full = AccountClient::authSession(
        R"({"access_token":"at","refresh_token":"rt","expires_at":1750003600.5,"expires_in":5,
            "user":{"id":"u-1","email":"me@example.com"}})",
        now);
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (AuthSession{QStringLiteral("at"), QStringLiteral("rt"), 1750003600.5,
                                  QStringLiteral("u-1"), QStringLiteral("me@example.com")}));

    // Without expires_at the expiry is counted from now: 1750000000 + 60. A missing user leaves
    // the user ID empty and is no error.
    const auto inAMinute =
        AccountClient::authSession(R"({"access_token":"at","refresh_token":"rt","expires_in":60})", now);
    ASSERT_TRUE(inAMinute);
    EXPECT_EQ(inAMinute->expiresAt, now + 60);
    EXPECT_EQ(inAMinute->userID, QString());

    // An expires_at that is text counts as missing, and with no expires_in either the session gets
    // one hour, 3600 seconds. A user that is not an object is ignored.
    const auto anHour = AccountClient::authSession(
        R"({"access_token":"at","refresh_token":"rt","expires_at":"soon","user":[1]})", now);
    ASSERT_TRUE(anHour);
    EXPECT_EQ(anHour->expiresAt, now + 3600);

    const AccountError unreadable =
        AccountError::server(QStringLiteral("The sign-in answer from the server could not be read."));
    // Both tokens must be present and not empty. A reply that is not an object or not JSON gives
    // the same error, so the user sees one message for all of these.
    for (const char* reply : {R"({"access_token":"at"})", R"({"access_token":"at","refresh_token":""})",
                              R"({"access_token":"","refresh_token":"rt"})", "[]", "not json"}) {
        const auto read = AccountClient::authSession(reply, now);
        ASSERT_FALSE(read) << reply;
        EXPECT_EQ(read.error(), unreadable);
    }
}

} // namespace
} // namespace velmo::core
