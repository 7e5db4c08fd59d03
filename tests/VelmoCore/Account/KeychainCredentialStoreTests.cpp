/*
 * These tests run the credential store, and the session store on top of it, against a real event
 * loop and the desktop's secret service. Small helpers turn each callback into a return value by
 * running the loop until the callback has come. One group checks items directly and then a sign-in
 * carried across several stores. The last test has no service to reach and checks that the session
 * is still held in memory, with a reason given.
 */
#include "Account/FileAuthSessionStore.h"
#include "Account/Platform/KeychainCredentialStore.h"
#include "Runtime/EventLoopScheduler.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"

#include <QUuid>
#include <gtest/gtest.h>

// KeychainCredentialStoreTest runs inside tests/support/with-test-keyring (a private session bus
// with an unlocked keyring); NoSecretServiceTest runs with a session bus address that leads nowhere.
namespace velmo::core {
namespace {

using test::waitUntil;

// Runs the event loop until the callback has filled the result, then moves the value out, so each
// result can be taken only once.
template <typename T> T waitFor(std::optional<T>& result) {
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 30000));
    return std::move(*result);
}

class KeychainCredentialStoreTest : public testing::Test {
protected:
    Expected<QByteArray, CredentialStoreError> read(const QString& key) {
        std::optional<Expected<QByteArray, CredentialStoreError>> result;
        // The callback writes to a local variable by reference, so this method has to wait for it
        // before returning. The write and remove helpers follow the same pattern.
        store.read(key, [&](Expected<QByteArray, CredentialStoreError> value) { result = value; });
        return waitFor(result);
    }
    Expected<void, CredentialStoreError> write(const QString& key, const QByteArray& data) {
        std::optional<Expected<void, CredentialStoreError>> result;
        store.write(key, data, [&](Expected<void, CredentialStoreError> value) { result = value; });
        return waitFor(result);
    }
    Expected<void, CredentialStoreError> remove(const QString& key) {
        std::optional<Expected<void, CredentialStoreError>> result;
        store.remove(key, [&](Expected<void, CredentialStoreError> value) { result = value; });
        return waitFor(result);
    }

    // A new UUID gives each test its own service name, so items left by another run cannot be
    // found. It is declared before the store because the store is built from it.
    QString service = QStringLiteral("TalkZaffo test ") + QUuid::createUuid().toString();
    KeychainCredentialStore store{service};
};

TEST_F(KeychainCredentialStoreTest, WritesReadsReplacesAndRemovesOneItemPerKey) {
    const QString key = QStringLiteral("https://project.example");
    const QString other = QStringLiteral("https://other.example");
    ASSERT_EQ(read(key).error().kind, CredentialStoreError::Kind::notFound);
    // The message after the assertion is evaluated only on failure. It then writes once more, just
    // to get an error whose description can be shown.
    ASSERT_TRUE(write(key, "first")) << write(key, "first").error().description().toStdString();
    ASSERT_TRUE(write(key, "second"));
    ASSERT_TRUE(write(other, "other"));
    // The second write under the same key replaced the first value. The other key is read as well,
    // to show that neither the replacement nor the later removal reaches beyond its own key.
    EXPECT_EQ(read(key).value(), "second");
    EXPECT_EQ(read(other).value(), "other");
    EXPECT_TRUE(remove(key));
    EXPECT_EQ(read(key).error().kind, CredentialStoreError::Kind::notFound);
    EXPECT_EQ(read(other).value(), "other");
    // Together with the removal above, this leaves no item of this test in the keyring.
    EXPECT_TRUE(remove(other));
}

TEST_F(KeychainCredentialStoreTest, SignInOutlastsTheStoreAndSignOutEndsIt) {
    EventLoopScheduler scheduler;
    const QString olderFile;
    const AuthSession session{QStringLiteral("access"), QStringLiteral("refresh"), 1'750'000'000.5,
                              QStringLiteral("u"), QStringLiteral("me@example.com")};
    // Each store gets a credential store of its own under the same service name, so the keyring is
    // the only thing they have in common.
    const auto makeStore = [&] {
        return std::make_unique<FileAuthSessionStore>(olderFile, QStringLiteral("https://project.example"),
                                                      std::make_unique<KeychainCredentialStore>(service),
                                                      scheduler);
    };
    const auto load = [](FileAuthSessionStore& target) {
        std::optional<std::optional<AuthSession>> result;
        target.load([&](std::optional<AuthSession> value) { result = value; });
        return waitFor(result);
    };
    const auto save = [](FileAuthSessionStore& target, std::optional<AuthSession> value) {
        std::optional<bool> done;
        target.save(std::move(value), [&] { done = true; });
        waitFor(done);
    };
    {
        // This store is destroyed at the end of the block, before the second one is made. The
        // session loaded next can therefore come only from the keyring.
        auto first = makeStore();
        save(*first, session);
        EXPECT_EQ(first->notKeptReason(), std::nullopt);
    }
    auto second = makeStore();
    EXPECT_EQ(load(*second), session);
    save(*second, std::nullopt);
    // A third store is asked because the second one already knows of the sign-out. Its empty
    // answer shows that the sign-out reached the keyring.
    EXPECT_EQ(load(*makeStore()), std::nullopt);
}

TEST(NoSecretServiceTest, TheSignInLastsForTheRunAndTheStoreSaysWhy) {
    EventLoopScheduler scheduler;
    FileAuthSessionStore store(
        QString(), QStringLiteral("https://project.example"),
        std::make_unique<KeychainCredentialStore>(FileAuthSessionStore::credentialService), scheduler);
    const AuthSession session{QStringLiteral("access"), QStringLiteral("refresh"), 5, {}, {}};
    std::optional<bool> saved;
    // The save still completes when nothing can be kept. The failure is told through
    // notKeptReason(), not through the completion, which takes no argument.
    store.save(session, [&] { saved = true; });
    waitFor(saved);
    std::optional<std::optional<AuthSession>> loaded;
    store.load([&](std::optional<AuthSession> value) { loaded = value; });
    // No service took the session, so this answer comes from the store's own memory.
    EXPECT_EQ(waitFor(loaded), session);
    const auto reason = store.notKeptReason();
    ASSERT_TRUE(reason);
    EXPECT_TRUE(reason->contains(QStringLiteral("No credential store is available on this computer")))
        << reason->toStdString();
    EXPECT_FALSE(reason->contains(session.accessToken));
}

} // namespace
} // namespace velmo::core
