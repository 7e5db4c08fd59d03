/*
 * Checks how a stored session is written and read back, and when it counts as expired.
 */
#include "Account/AuthSession.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

// The expiry has six decimals, so a writer that rounds to whole seconds or too few digits fails
// the round trip.
const AuthSession session{QStringLiteral("access"), QStringLiteral("refresh"), 1'750'000'123.456789,
                          QStringLiteral("user-1"), QStringLiteral("a@b.example")};

TEST(AuthSessionTest, SerialisedFormRoundTripsWithFractionalSeconds) {
    const auto back = AuthSession::fromSerialized(session.serialized());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, session);
    EXPECT_EQ(back->expiresAt, 1'750'000'123.456789);
    // The older file's form, with an unknown member and another order.
    const auto older = AuthSession::fromSerialized(
        R"({"email":"","userID":"","expiresAt":12,"refreshToken":"r","accessToken":"a","extra":[1]})");
    ASSERT_TRUE(older);
    EXPECT_EQ(*older, (AuthSession{QStringLiteral("a"), QStringLiteral("r"), 12, {}, {}}));
}

TEST(AuthSessionTest, DocumentsThatAreNotASession) {
    // The first document lacks only the email. A missing member is refused, while an empty one is
    // accepted, as the older form above shows; a member of the wrong type is refused too.
    for (const char* document :
         {R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"userID":"u"})",
          R"({"accessToken":"a","refreshToken":"r","expiresAt":"1","userID":"u","email":"e"})",
          R"({"accessToken":1,"refreshToken":"r","expiresAt":1,"userID":"u","email":"e"})",
          R"([{"accessToken":"a"}])", "", "{", "null"}) {
        EXPECT_FALSE(AuthSession::fromSerialized(document)) << document;
    }
}

// With a margin of 300, a session with 299 seconds left counts as expired, but one with exactly
// 300 left does not.
TEST(AuthSessionTest, ExpiresWithinIsStrict) {
    const double now = session.expiresAt;
    EXPECT_FALSE(session.expires(300, now - 301));
    EXPECT_TRUE(session.expires(300, now - 299));
    EXPECT_FALSE(session.expires(300, now - 300));
    EXPECT_TRUE(session.expires(300, now + 1));
    EXPECT_TRUE(session.expires(0, now + 1));
}

} // namespace
} // namespace velmo::core
