/*
 * Runs a SessionLibrary over an in-memory database and compares its lists with what the database
 * itself returns. The fixture builds the clock, the database and the library and reloads it; the
 * tests then write through the library, or straight to the database behind its back. Notices turns
 * the library's signals into strings in order of arrival, which tells a patched row from a full
 * reread. The last tests store their rows first and then load a second library from the same
 * database, partly on a worker.
 */
#include "Model/SessionLibrary.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <functional>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;

namespace {

// Counts what the library tells its readers, by kind.
struct Notices {
    // The lambdas capture this and name no receiver object, so the connections last as long as the
    // library does. A Notices must therefore stay in place while its library can still emit, and
    // is declared after it in each test.
    explicit Notices(SessionLibrary& library) {
        QObject::connect(&library, &SessionLibrary::sessionsReset, [this] { events.append(u"reset"_s); });
        QObject::connect(&library, &SessionLibrary::sessionInserted,
                         [this](const QString& id) { events.append(u"inserted "_s + id); });
        QObject::connect(&library, &SessionLibrary::sessionUpdated,
                         [this](const QString& id) { events.append(u"updated "_s + id); });
        QObject::connect(&library, &SessionLibrary::sessionRemoved,
                         [this](const QString& id) { events.append(u"removed "_s + id); });
        QObject::connect(&library, &SessionLibrary::backgroundsReset,
                         [this] { events.append(u"backgrounds reset"_s); });
        QObject::connect(&library, &SessionLibrary::backgroundInserted,
                         [this](const QString& id) { events.append(u"background inserted "_s + id); });
        QObject::connect(&library, &SessionLibrary::backgroundUpdated,
                         [this](const QString& id) { events.append(u"background updated "_s + id); });
        QObject::connect(&library, &SessionLibrary::backgroundRemoved,
                         [this](const QString& id) { events.append(u"background removed "_s + id); });
    }

    // Hands over the events and leaves an empty list, so the next check sees only what came after
    // this one.
    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
};

class SessionLibraryTest : public ::testing::Test {
protected:
    // Reads the still empty tables once, so that the later writes are patches to lists already
    // read.
    SessionLibraryTest() : database(core::Database::inMemory().value()), library(database, time) {
        library.reload();
    }

    // The long texts are filled and the same for each session, so a case can change one of them
    // alone. A session with a start time takes its place in the list by that time, otherwise by
    // createdAt.
    core::Session session(const QString& id, double createdAt, std::optional<double> startedAt = {}) {
        core::Session session;
        session.id = id;
        session.title = u"Title "_s + id;
        session.background = u"Long background"_s;
        session.briefing = u"Long briefing"_s;
        session.extraInstructions = u"Long instructions"_s;
        session.createdAt = createdAt;
        session.startedAt = startedAt;
        return session;
    }

    // The patched lists must be what reading every row again gives.
    void expectListsAsStored() {
        // Compares order as well as content: a row patched correctly but put in the wrong place
        // fails here too.
        EXPECT_EQ(library.sessions(), database->sessionList().value());
        EXPECT_EQ(library.backgrounds(), database->backgrounds().value());
    }

    // Members are built in this order and destroyed in reverse, so the clock and the database are
    // there for the library's whole life.
    test::VirtualTime time;
    std::shared_ptr<core::Database> database;
    SessionLibrary library;
};

TEST_F(SessionLibraryTest, EachWriteOfASessionPatchesItsOneRow) {
    // Saved out of order on purpose. The list must read b (30), c (20), a (10), which neither
    // appending nor prepending each new row would give.
    for (const auto& [id, created] :
         {std::pair(u"a"_s, 10.0), std::pair(u"b"_s, 30.0), std::pair(u"c"_s, 20.0)})
        ASSERT_TRUE(library.save(session(id, created)));
    expectListsAsStored();
    Notices notices(library);

    // The cases run in this order on one library and build on each other: the second repeats the
    // title the first wrote, and the last changes the session d that the fourth put in. With a
    // started at 40, d at 25 lands between b (30) and c (20).
    const struct {
        const char* what;
        core::Session write;
        // The exact notices in order. A session that changes its place is told as a removal
        // followed by an insertion, one that stays as an update.
        QStringList events;
    } cases[] = {
        {"a new title keeps the place",
         [&] {
             auto s = session(u"c"_s, 20);
             s.title = u"Renamed"_s;
             return s;
         }(),
         {u"updated c"_s}},
        {"the same record again says nothing",
         [&] {
             auto s = session(u"c"_s, 20);
             s.title = u"Renamed"_s;
             return s;
         }(),
         {}},
        {"a start moves it to the top", session(u"a"_s, 10, 40), {u"removed a"_s, u"inserted a"_s}},
        {"a new session goes to its place", session(u"d"_s, 25), {u"inserted d"_s}},
        {"only the long texts changed",
         [&] {
             auto s = session(u"d"_s, 25);
             s.briefing = u"Other"_s;
             return s;
         }(),
         {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(library.save(c.write)) << c.what;
        EXPECT_EQ(notices.take(), c.events) << c.what;
        expectListsAsStored();
    }

    ASSERT_TRUE(library.remove(u"b"_s));
    EXPECT_EQ(notices.take(), QStringList{u"removed b"_s});
    expectListsAsStored();
    // The change of the briefing sent no notice, but it must have reached the store.
    EXPECT_EQ(library.stored(u"d"_s)->briefing, u"Other"_s);
}

TEST_F(SessionLibraryTest, AFailedWriteReadsTheListsAgain) {
    ASSERT_TRUE(library.save(session(u"a"_s, 10)));
    ASSERT_TRUE(library.saveBackground({QString(), u"CV"_s, u"text"_s, 0}));
    // Written behind the library's back: only reading again shows it.
    ASSERT_TRUE(database->connection().execute(u"UPDATE sessions SET title = 'Elsewhere'"_s));
    // Makes six triggers, one for each operation on each table, named like refuse_INSERT_sessions.
    // They abort the statement before it touches a row, so they can only be added once the rows
    // above are written.
    for (const auto* operation : {"INSERT", "UPDATE", "DELETE"})
        for (const auto* table : {"sessions", "saved_backgrounds"})
            ASSERT_TRUE(database->connection().execute(
                QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 "
                               "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")
                    .arg(QLatin1String(operation), QLatin1String(table))));
    // A copy, since each failed write below makes the library read its list again.
    const auto backgrounds = library.backgrounds();
    Notices notices(library);
    // Both lists are read again, sessions first, whichever table refused the write.
    const QStringList reread{u"reset"_s, u"backgrounds reset"_s};

    auto renamed = session(u"a"_s, 10);
    renamed.title = u"Renamed"_s;
    EXPECT_FALSE(library.save(renamed));
    EXPECT_EQ(notices.take(), reread);
    // The title comes from the row written past the library: neither the refused "Renamed" nor the
    // "Title a" the library held before.
    EXPECT_EQ(library.sessions().front().title, u"Elsewhere"_s);
    EXPECT_FALSE(library.save(session(u"b"_s, 10)));
    EXPECT_EQ(notices.take(), reread);
    EXPECT_FALSE(library.remove(u"a"_s));
    EXPECT_EQ(notices.take(), reread);
    EXPECT_FALSE(library.saveBackground(backgrounds.front()));
    EXPECT_EQ(notices.take(), reread);
    EXPECT_FALSE(library.saveBackground({QString(), u"New"_s, u"text"_s, 0}));
    EXPECT_EQ(notices.take(), reread);
    EXPECT_FALSE(library.removeBackground(backgrounds.front().id));
    EXPECT_EQ(notices.take(), reread);
    expectListsAsStored();
}

TEST_F(SessionLibraryTest, BackgroundsArePatchedNewestFirst) {
    Notices notices(library);
    // An empty id asks for a new background. The returned record carries the id it was given,
    // which the later edit and removal need.
    const auto first = library.saveBackground({QString(), u"First"_s, u"one"_s, 0}).value();
    // Without a step of the clock both would have the same update time, and the order would not be
    // settled by it.
    time.advance(5);
    const auto second = library.saveBackground({QString(), u"Second"_s, u"two"_s, 0}).value();
    EXPECT_FALSE(first.id.isEmpty());
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(notices.take(),
              (QStringList{u"background inserted "_s + first.id, u"background inserted "_s + second.id}));
    expectListsAsStored();

    time.advance(5);
    auto edited = first;
    edited.text = u"changed"_s;
    const auto saved = library.saveBackground(edited).value();
    EXPECT_EQ(saved.updatedAt, time.now());
    // The edit takes the row from second place to first, yet it is told as a single update, unlike
    // a session that moves.
    EXPECT_EQ(notices.take(), QStringList{u"background updated "_s + first.id});
    expectListsAsStored();
    EXPECT_EQ(library.backgrounds().front().id, first.id);

    ASSERT_TRUE(library.removeBackground(second.id));
    EXPECT_EQ(notices.take(), QStringList{u"background removed "_s + second.id});
    expectListsAsStored();
}

TEST_F(SessionLibraryTest, RefreshReadsTheOneRowSomeoneElseWrote) {
    ASSERT_TRUE(library.save(session(u"a"_s, 10)));
    ASSERT_TRUE(library.save(session(u"b"_s, 20)));
    Notices notices(library);

    // Written to the database directly, so the library knows nothing of it until refresh() is
    // called. The start at 50 lifts a above b, which has 20.
    ASSERT_TRUE(database->saveSession(session(u"a"_s, 10, 50)));
    library.refresh(u"a"_s);
    EXPECT_EQ(notices.take(), (QStringList{u"removed a"_s, u"inserted a"_s}));
    expectListsAsStored();

    ASSERT_TRUE(database->deleteSession(u"b"_s));
    // The row is gone by now, and refresh() takes that as a removal.
    library.refresh(u"b"_s);
    EXPECT_EQ(notices.take(), QStringList{u"removed b"_s});
    expectListsAsStored();
}

TEST_F(SessionLibraryTest, LoadReadsTheFirstRowsNowAndTheRestOnAWorker) {
    // Leaves 30 sessions beyond the first read, so load() cannot finish at once. The index is also
    // the creation time, which makes "0" the oldest and last in the list.
    const int stored = SessionLibrary::firstRows + 30;
    for (int index = 0; index < stored; ++index)
        ASSERT_TRUE(database->saveSession(session(QString::number(index), index)));
    const struct {
        const char* what;
        // Runs between load() and the arrival of the remaining rows. A failed ASSERT inside leaves
        // only the lambda, not the test.
        std::function<void(SessionLibrary&)> change;
    } cases[] = {
        {"nothing changes", [](SessionLibrary&) {}},
        {"a session is saved meanwhile",
         [&](SessionLibrary& loading) { ASSERT_TRUE(loading.save(session(u"new"_s, 1000))); }},
        {"a session not read yet is deleted meanwhile",
         [&](SessionLibrary& loading) { ASSERT_TRUE(loading.remove(u"0"_s)); }},
    };
    // Each case has its own library, but the database is shared: "new" from the second case is
    // still stored when the third begins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionLibrary loading(database, time);
        Notices notices(loading);
        loading.load();
        EXPECT_EQ(loading.sessions(), database->sessionList(SessionLibrary::firstRows).value());
        // The count covers the whole store from the start, while the list holds only the first
        // rows.
        EXPECT_EQ(loading.sessionCount(), database->sessionCount().value());
        EXPECT_FALSE(loading.isComplete());
        EXPECT_EQ(notices.take(), (QStringList{u"reset"_s, u"backgrounds reset"_s}));

        c.change(loading);
        ASSERT_TRUE(test::waitUntil([&] { return loading.isComplete(); }));
        // The worker's rows must fit in with the change made meanwhile: the saved session is there
        // once, and the deleted one does not come back.
        EXPECT_EQ(loading.sessions(), database->sessionList().value());
        EXPECT_EQ(loading.sessionCount(), database->sessionCount().value());
        // The events were emptied after load(), so this is the one further reset that completion
        // brings.
        EXPECT_EQ(notices.events.count(u"reset"_s), 1);
    }
}

TEST_F(SessionLibraryTest, LoadOfASmallStoreReadsItWhole) {
    // Exactly firstRows sessions, the largest store that load() reads whole: it is complete on
    // return, with no wait.
    for (int index = 0; index < SessionLibrary::firstRows; ++index)
        ASSERT_TRUE(database->saveSession(session(QString::number(index), index)));
    SessionLibrary loading(database, time);
    loading.load();
    EXPECT_TRUE(loading.isComplete());
    EXPECT_EQ(loading.sessions(), database->sessionList().value());
}

} // namespace
