/*
 * These tests drive a session store over a fake credential store and virtual time, so every
 * asynchronous step runs only when a test lets it. The fake's state is shared by all stores a
 * fixture makes, which lets a second store play the next run of the program. Between them the
 * tests follow a session through saving, loading and sign-out, the move from an older file into
 * the credential item, and the fallback to memory when the item cannot be written or deleted.
 */
#include "Account/FileAuthSessionStore.h"
#include "FakeCredentialStore.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using test::FakeCredentialStore;

class FileAuthSessionStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Each call wraps the same state in a new fake. Whatever a new store loads must come from that
    // state or from the older file, since it shares no memory with an earlier store.
    std::unique_ptr<FileAuthSessionStore> makeStore() {
        return std::make_unique<FileAuthSessionStore>(
            olderFile, key, std::make_unique<FakeCredentialStore>(state, time), time);
    }

    std::optional<AuthSession> load(FileAuthSessionStore& target) {
        // The outer optional says whether the completion ran, the inner one is its answer. Without
        // the two levels, a load that never completed would look like one that found no session.
        std::optional<std::optional<AuthSession>> result;
        target.load([&](std::optional<AuthSession> session) { result = session; });
        settle();
        EXPECT_TRUE(result.has_value());
        return result.value_or(std::nullopt);
    }

    void save(FileAuthSessionStore& target, std::optional<AuthSession> session) {
        bool done = false;
        target.save(std::move(session), [&] { done = true; });
        settle();
        EXPECT_TRUE(done);
    }

    void settle() {
        // One completion may schedule the next step, so a single turn is not enough. The limit of
        // 100 turns ends the loop even if timers keep being added, and the callers then report a
        // completion that did not come.
        for (int i = 0; i < 100 && time.pendingTimerCount() > 0; ++i) {
            time.runPending();
        }
    }

    void writeOlderFile(const QByteArray& content) const {
        QFile file(olderFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    test::VirtualTime time;
    QTemporaryDir folder;
    QString olderFile = folder.filePath(QStringLiteral("account.json"));
    QString key = QStringLiteral("https://project.example");
    std::shared_ptr<FakeCredentialStore::State> state = std::make_shared<FakeCredentialStore::State>();
    // Members are initialised in the order they are declared, and makeStore() uses the time, path,
    // key and state, so this must stay below them. It also means the store is destroyed before the
    // time it runs on.
    std::unique_ptr<FileAuthSessionStore> store = makeStore();
    // A quarter of a second is exact in binary, so comparing whole sessions also shows that the
    // fraction of the expiry time survives storage.
    AuthSession session{QStringLiteral("access-1"), QStringLiteral("refresh-1"), 1'750'000'000.25,
                        QStringLiteral("u1"), QStringLiteral("me@example.com")};
};

TEST_F(FileAuthSessionStoreTest, SavesLoadsAndForgetsInOneItem) {
    EXPECT_EQ(load(*store), std::nullopt);
    save(*store, session);
    EXPECT_EQ(state->items.keys(), QStringList{key});
    // A new store is asked, so the answer comes from the item and not from what the first store
    // remembers.
    EXPECT_EQ(load(*makeStore()), session);

    save(*store, std::nullopt);
    EXPECT_TRUE(state->items.isEmpty());
    EXPECT_EQ(load(*makeStore()), std::nullopt);
    EXPECT_FALSE(QFile::exists(olderFile));
    EXPECT_EQ(store->notKeptReason(), std::nullopt);
}

TEST_F(FileAuthSessionStoreTest, OperationsRunInOrderAndCompleteAfterTheCall) {
    std::vector<std::optional<AuthSession>> loaded;
    // Four operations are queued before any runs. Each load must see just the saves queued ahead
    // of it, so the first gives the session and the second gives none.
    store->save(session);
    store->load([&](std::optional<AuthSession> value) { loaded.push_back(value); });
    store->save(std::nullopt);
    store->load([&](std::optional<AuthSession> value) { loaded.push_back(value); });
    EXPECT_TRUE(loaded.empty());
    settle();
    EXPECT_EQ(loaded, (std::vector<std::optional<AuthSession>>{session, std::nullopt}));
}

TEST_F(FileAuthSessionStoreTest, MovesTheOlderFileIntoTheItemOnce) {
    writeOlderFile(session.serialized());
    EXPECT_EQ(load(*store), session);
    EXPECT_FALSE(QFile::exists(olderFile));
    EXPECT_EQ(AuthSession::fromSerialized(state->items.value(key)), session);
    EXPECT_EQ(load(*makeStore()), session);
    // The move is the single write. The second store finds the item and no older file, so it has
    // nothing to move.
    EXPECT_EQ(state->writes, 1);
}

TEST_F(FileAuthSessionStoreTest, LeavesAnOlderFileThatIsNoSession) {
    // The first text lacks the email, and the second gives the expiry as a string instead of a
    // number. Either one makes the content no session, and the file must then be left in place.
    for (const QByteArray& content :
         {QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"userID":"u"})"),
          QByteArray(R"({"accessToken":"a","refreshToken":"r","expiresAt":"1","userID":"u","email":"e"})")}) {
        writeOlderFile(content);
        EXPECT_EQ(load(*store), std::nullopt);
        ASSERT_TRUE(QFile::exists(olderFile));
    }
    EXPECT_EQ(state->writes, 0);
    // Saving replaces the older file.
    save(*store, session);
    EXPECT_FALSE(QFile::exists(olderFile));
}

TEST_F(FileAuthSessionStoreTest, SignOutSurvivesAnItemThatCannotBeDeleted) {
    save(*store, session);
    const CredentialStoreError refused{CredentialStoreError::Kind::failed, QStringLiteral("locked")};
    state->removeFailures = {refused, refused};
    save(*store, std::nullopt);
    // Tried twice, then overwritten with an empty value.
    EXPECT_EQ(state->removes, 2);
    EXPECT_EQ(state->items.value(key), QByteArray());
    // The empty value left in the item reads as no session, both for this store and for a new one
    // that knows nothing of the sign-out.
    EXPECT_EQ(load(*store), std::nullopt);
    EXPECT_EQ(load(*makeStore()), std::nullopt);

    // A retry that works needs no overwrite.
    save(*store, session);
    state->removeFailures = {refused};
    // Taken after the second sign-in has been saved, so any increase could come only from the
    // sign-out below.
    const int writes = state->writes;
    save(*store, std::nullopt);
    EXPECT_FALSE(state->items.contains(key));
    EXPECT_EQ(state->writes, writes);
}

TEST_F(FileAuthSessionStoreTest, SignOutThatCannotBeKeptAnywhereStillForgetsForThisRun) {
    save(*store, session);
    const CredentialStoreError refused{CredentialStoreError::Kind::failed, QStringLiteral("locked")};
    state->removeFailures = {refused, refused};
    // With both deletes and the overwrite refused, the sign-out is held only in memory. That is
    // why the same store is asked below rather than a new one.
    state->writeFailures = {refused};
    save(*store, std::nullopt);
    EXPECT_EQ(load(*store), std::nullopt);
    EXPECT_TRUE(store->notKeptReason().has_value());
}

TEST_F(FileAuthSessionStoreTest, WithoutASecretServiceTheSessionLastsForTheRun) {
    state->unavailable = true;
    EXPECT_EQ(load(*store), std::nullopt);
    save(*store, session);
    EXPECT_EQ(load(*store), session);
    const auto reason = store->notKeptReason();
    ASSERT_TRUE(reason);
    EXPECT_TRUE(reason->startsWith(QStringLiteral("TalkZaffo cannot keep your sign-in after it quits.")));
    // The reason is text meant for the user, so neither token may turn up in it.
    EXPECT_FALSE(reason->contains(session.accessToken));
    EXPECT_FALSE(reason->contains(session.refreshToken));
    // The session lived in the first store's memory, so a new store has nothing to load.
    EXPECT_EQ(load(*makeStore()), std::nullopt);

    // Once the service is back, a save is kept again.
    state->unavailable = false;
    save(*store, session);
    EXPECT_EQ(store->notKeptReason(), std::nullopt);
    EXPECT_EQ(load(*makeStore()), session);
}

TEST_F(FileAuthSessionStoreTest, OlderFileStaysWhenItCannotBeMoved) {
    writeOlderFile(session.serialized());
    state->unavailable = true;
    // The session is still read from the file although it cannot be written to the item. The file
    // must stay, as it is the only lasting copy until a later store can move it.
    EXPECT_EQ(load(*store), session);
    EXPECT_TRUE(QFile::exists(olderFile));
    EXPECT_TRUE(store->notKeptReason().has_value());
    state->unavailable = false;
    EXPECT_EQ(load(*makeStore()), session);
    EXPECT_FALSE(QFile::exists(olderFile));
}

TEST_F(FileAuthSessionStoreTest, ACompletionMayDestroyTheStore) {
    save(*store, session);
    int completions = 0;
    store->load([&](std::optional<AuthSession>) {
        ++completions;
        // The store goes away inside its own completion while a second load is queued. That load
        // must be dropped without touching the destroyed store, so the count stays at 1.
        store.reset();
    });
    store->load([&](std::optional<AuthSession>) { ++completions; });
    settle();
    EXPECT_EQ(completions, 1);
}

} // namespace
} // namespace velmo::core
