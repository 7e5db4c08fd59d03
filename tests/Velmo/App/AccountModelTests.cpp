/*
 * Exercises the sign-in model against a fake transport and virtual time. A test builds the model
 * with makeAccountWithStore, starts a request through a public method, then answers the recorded
 * exchange by hand with reply or failOffline. A request stays open until it is answered, so the
 * state in between can be checked too. The session store is shared with the model, which lets
 * stored() read back what was kept.
 */
#include "AppModelFixture.h"
#include "support/EventLoopWait.h"

#include <nlohmann/json.hpp>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using test::FakeAccountTransport;
using test::waitUntil;

namespace {

class AccountModelTest : public test::AppModelFixture {
protected:
    // Expects one request to the path. EXPECT does not stop the test, so with none the result is
    // null, and with several it is the first one found.
    std::shared_ptr<FakeAccountTransport::Exchange> only(const QString& path) {
        const auto found = accountTransport->to(path);
        EXPECT_EQ(found.size(), 1u) << path.toStdString();
        return found.empty() ? nullptr : found.front();
    }

    // The store answers through a callback run by the scheduler, so pending work has to run before
    // the result is read. `loaded` tells an empty store from a load that never answered.
    std::optional<core::AuthSession> stored() {
        std::optional<core::AuthSession> result;
        bool loaded = false;
        sessionStore->load([&](std::optional<core::AuthSession> session) {
            result = std::move(session);
            loaded = true;
        });
        time.runPending();
        EXPECT_TRUE(loaded);
        return result;
    }

    // The model's own sessionStore, reopened to see what it kept.
    void makeAccountWithStore(std::optional<core::AuthSession> session = std::nullopt) {
        sessionStore = std::make_shared<core::MemoryAuthSessionStore>(session, time);
        account = std::make_unique<AccountModel>(
            core::ServerEndpoints(u"https://cloud.example.com", u"publishable"), sessionStore, time, time,
            accountTransport);
        // Lets the store's scheduled load deliver, so the model knows its session before the test
        // goes on.
        time.runPending();
    }

    void signIn() {
        // verify takes the address from the code step, so the step has to be set before the call.
        account->setStep(SignInStep::enterCode(u"me@example.com"_s));
        account->verify(u"123456"_s);
        // back() picks the newest verify request, in case the test has already sent others.
        FakeAccountTransport::reply(accountTransport->to(u"auth/v1/verify"_s).back(), 200,
                                    FakeAccountTransport::sessionReply(u"a-1"_s, u"user-1"_s));
    }

    // Null until makeAccountWithStore has run, so stored() must not be called before it.
    std::shared_ptr<core::MemoryAuthSessionStore> sessionStore;
};

TEST_F(AccountModelTest, TheStoredSessionSignsTheUserIn) {
    makeAccountWithStore(signedIn(u"kept"_s));
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(account->auth()->accessToken, u"kept"_s);
    // A signed-in user still has the step at its start: auth() tells who is signed in, the step
    // does not.
    EXPECT_EQ(account->step(), SignInStep::enterEmail());
    EXPECT_FALSE(account->isWorking());
}

TEST_F(AccountModelTest, ASentCodeMovesToTheCodeStepWithTheAddressCleanedUp) {
    makeAccountWithStore();
    // Planted to show that a new request clears an old error at once, before any answer.
    account->setErrorMessage(u"old"_s);
    bool done = false;
    account->sendCode(u"  Me@Example.COM \n"_s, [&] { done = true; });
    EXPECT_TRUE(account->isWorking());
    EXPECT_FALSE(account->errorMessage());

    FakeAccountTransport::reply(only(u"auth/v1/otp"_s), 200, "{}");

    EXPECT_TRUE(done);
    EXPECT_EQ(account->step(), SignInStep::enterCode(u"me@example.com"_s));
    EXPECT_FALSE(account->isWorking());
}

TEST_F(AccountModelTest, FailedRequestsExplainThemselvesAndKeepTheStep) {
    makeAccountWithStore();
    bool done = false;
    account->sendCode(u"not an address"_s, [&] { done = true; });
    // The address is refused without a request, so there is no exchange to answer and the test
    // waits for the callback itself.
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000, &time));
    EXPECT_EQ(account->errorMessage(), u"That email address does not look right."_s);
    EXPECT_EQ(account->step(), SignInStep::enterEmail());
    EXPECT_TRUE(accountTransport->exchanges.empty());

    account->setStep(SignInStep::enterCode(u"me@example.com"_s));
    account->verify(u"123456"_s);
    // A refused code keeps the code step and its address, so another code can be tried at once.
    FakeAccountTransport::reply(only(u"auth/v1/verify"_s), 403, R"({"error_code":"otp_expired"})");
    EXPECT_EQ(account->step(), SignInStep::enterCode(u"me@example.com"_s));
    EXPECT_TRUE(account->errorMessage().has_value());
    EXPECT_FALSE(account->isWorking());
    EXPECT_FALSE(account->isSignedIn());
}

TEST_F(AccountModelTest, VerifyingSignsInAndStoresTheSession) {
    makeAccountWithStore();
    // In the email step there is no address to verify: nothing is sent and the model does not stay
    // working.
    account->verify(u"123456"_s);
    EXPECT_TRUE(accountTransport->exchanges.empty());
    EXPECT_FALSE(account->isWorking());

    signIn();

    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(account->auth()->userID, u"user-1"_s);
    EXPECT_EQ(account->step(), SignInStep::enterEmail());
    EXPECT_FALSE(account->isWorking());
    // Compares the session records, not just their access tokens.
    EXPECT_EQ(stored(), account->auth());
}

TEST_F(AccountModelTest, ATokenIsRenewedOnlyWithinFiveMinutesOfItsExpiry) {
    // The values lie on either side of the margin of 300 seconds: with 301 left the old token
    // comes back at once, with 299 a renewal is sent first.
    for (const double left : {301.0, 299.0}) {
        // The transport outlives the model of each round, so its record is emptied to count only
        // this round's requests.
        accountTransport->exchanges.clear();
        makeAccountWithStore(signedIn(u"old"_s, left));
        std::optional<QString> token;
        account->freshToken([&](std::optional<QString> value) { token = std::move(value); });
        if (left > AccountModel::refreshMargin) {
            EXPECT_EQ(token, u"old"_s);
            EXPECT_TRUE(accountTransport->exchanges.empty());
            continue;
        }
        EXPECT_FALSE(token);
        FakeAccountTransport::reply(only(u"auth/v1/token"_s), 200,
                                    FakeAccountTransport::sessionReply(u"new"_s, u"user-1"_s));
        EXPECT_EQ(token, u"new"_s);
        EXPECT_EQ(account->auth()->accessToken, u"new"_s);
        EXPECT_EQ(stored()->accessToken, u"new"_s);
    }
}

TEST_F(AccountModelTest, OverlappingCallersShareOneRenewal) {
    makeAccountWithStore(signedIn(u"old"_s, 10));
    std::vector<std::optional<QString>> tokens;
    // All three calls come before any answer. only() fails if more than one renewal went out, and
    // the single reply has to serve every caller.
    for (int i = 0; i < 3; ++i)
        account->freshToken([&](std::optional<QString> value) { tokens.push_back(std::move(value)); });

    FakeAccountTransport::reply(only(u"auth/v1/token"_s), 200,
                                FakeAccountTransport::sessionReply(u"new"_s, u"user-1"_s));

    EXPECT_EQ(tokens, (std::vector<std::optional<QString>>(3, u"new"_s)));
}

TEST_F(AccountModelTest, ARefusedRenewalForgetsTheSession) {
    makeAccountWithStore(signedIn(u"old"_s, 10));
    // The outer optional says whether the callback ran, the inner one what it brought. A single
    // optional could not tell "answered without a token" from "not answered".
    std::optional<std::optional<QString>> token;
    account->freshToken([&](std::optional<QString> value) { token = std::move(value); });

    FakeAccountTransport::reply(only(u"auth/v1/token"_s), 400, R"({"error":"invalid_grant"})");

    ASSERT_TRUE(token);
    EXPECT_FALSE(*token);
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_FALSE(stored());
    EXPECT_EQ(account->step(), SignInStep::enterEmail());
    EXPECT_EQ(account->errorMessage(), u"Your sign-in has expired. Please sign in again."_s);
}

TEST_F(AccountModelTest, ARenewalWithoutNetworkKeepsTheOldSession) {
    const auto session = signedIn(u"old"_s, 10);
    makeAccountWithStore(session);
    std::optional<QString> token;
    account->freshToken([&](std::optional<QString> value) { token = std::move(value); });

    // Being offline says nothing about whether the session is still good, so the caller gets the
    // old token and neither the model nor the store drops the session. A refusal by the service,
    // as in the test above, drops it from both.
    FakeAccountTransport::failOffline(only(u"auth/v1/token"_s));

    EXPECT_EQ(token, u"old"_s);
    EXPECT_EQ(account->auth(), session);
    EXPECT_EQ(stored(), session);
}

TEST_F(AccountModelTest, ARenewalThatFinishesAfterSignOutIsDropped) {
    makeAccountWithStore(signedIn(u"old"_s, 10));
    std::vector<std::optional<QString>> tokens;
    account->freshToken([&](std::optional<QString> value) { tokens.push_back(std::move(value)); });
    // Taken before the sign-out, so that the same exchange can be checked for cancellation
    // afterwards.
    const auto renewal = only(u"auth/v1/token"_s);

    account->signOut();
    FakeAccountTransport::reply(only(u"auth/v1/logout"_s), 204, {});

    EXPECT_TRUE(renewal->cancelled);
    // The waiting caller is answered exactly once, without a token, rather than left waiting.
    EXPECT_EQ(tokens, (std::vector<std::optional<QString>>{std::nullopt}));
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_FALSE(stored());
}

TEST_F(AccountModelTest, ARenewalOfAnEarlierUserNeverReplacesANewSignIn) {
    makeAccountWithStore(signedIn(u"old"_s, 10));
    std::vector<std::optional<QString>> tokens;
    account->freshToken([&](std::optional<QString> value) { tokens.push_back(std::move(value)); });

    signIn();

    EXPECT_TRUE(only(u"auth/v1/token"_s)->cancelled);
    // The caller that waited for the old renewal gets the token of the new sign-in, and gets it
    // once.
    EXPECT_EQ(tokens, (std::vector<std::optional<QString>>{u"a-1"_s}));
    EXPECT_EQ(account->auth()->accessToken, u"a-1"_s);
}

TEST_F(AccountModelTest, SigningOutWhenSignedOutAsksNothing) {
    makeAccountWithStore();
    bool done = false;
    account->signOut([&] { done = true; });
    // With no session there is no logout request to wait for, so the callback runs within the
    // call.
    EXPECT_TRUE(done);
    EXPECT_TRUE(accountTransport->exchanges.empty());
    EXPECT_FALSE(account->isSignedIn());
}

} // namespace
