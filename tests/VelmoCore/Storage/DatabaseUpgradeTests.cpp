/*
 * Runs the upgrade of stored databases against real files and checks what it keeps. The fixture
 * gives each test a fresh copy of a version-1 file. A test looks at that file through a plain
 * SQLiteConnection, which leaves its version alone, and then through Database::open, which brings
 * it to version 3. Comparing the two views shows that old tables and records survive, that a
 * second open changes nothing, and that a failed step leaves no trace.
 */
#include "Storage/Database.h"
#include "VersionOneRecords.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace velmo::core;
using velmo::test::VersionOneRecords;

namespace {

// Unwraps a result without ending the test: a failure is recorded with its description, and the
// caller goes on with a default-made T, so later comparisons may fail as well.
template <typename T> T valueOrFail(Expected<T, SQLiteError> result) {
    EXPECT_TRUE(result.hasValue()) << (result ? "" : result.error().description().toStdString());
    return result ? std::move(*result) : T{};
}

// The schema's entries (type, name, table, statement) by name.
std::vector<SQLiteConnection::Row> schemaOf(SQLiteConnection& connection) {
    // Ordering by name makes two schemas comparable whatever order their entries were created in.
    return valueOrFail(connection.query(
        QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name")));
}

// SQLite answers with a single row "ok" when it finds no damage. A failed query gives an empty
// string here, so a comparison with "ok" fails then too.
QString integrityOf(SQLiteConnection& connection) {
    const auto rows = valueOrFail(connection.query(QStringLiteral("PRAGMA integrity_check")));
    return rows.empty()
               ? QString()
               : *rows.front().value(QStringLiteral("integrity_check"), SQLValue::null()).stringValue();
}

// The sessions as the list gives them: newest start (or creation) first, without long texts.
std::vector<Session> listed(std::vector<Session> sessions) {
    // A session that has not started is placed by its creation time. std::sort does not keep the
    // order of equal elements, so the records compared need distinct times.
    std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) {
        return a.startedAt.value_or(a.createdAt) > b.startedAt.value_or(b.createdAt);
    });
    for (Session& session : sessions) {
        session.background.clear();
        session.briefing.clear();
        session.extraInstructions.clear();
    }
    return sessions;
}

// GoogleTest builds a new fixture for each test, so writes in one test never reach another's file.
class DatabaseUpgradeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMO_TEST_DATA_DIR "/storage/version-1.sqlite"), path));
        // The upgrade has to write to the copy, even if the source file is read-only.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    }

    // Opens the file without Database, so no upgrade step runs and the file is seen at the version
    // it has on disk.
    std::unique_ptr<SQLiteConnection> bare() {
        auto connection = SQLiteConnection::open(path);
        EXPECT_TRUE(connection.hasValue());
        return connection ? std::move(*connection) : nullptr;
    }

    // Must stay above path, whose initialiser calls it: members are initialised in declaration
    // order. Its destructor removes the folder and the copy.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("version-1.sqlite"));
};

} // namespace

TEST_F(DatabaseUpgradeTest, AFileOfVersionOneIsUpgradedInPlaceWithEveryRecordKept) {
    std::vector<SQLiteConnection::Row> before;
    {
        // The inner scope closes this connection before Database opens the same file.
        auto connection = bare();
        ASSERT_EQ(connection->userVersion(), 1);
        before = schemaOf(*connection);
    }
    auto opened = Database::open(path);
    ASSERT_TRUE(opened.hasValue()) << opened.error().description().toStdString();
    Database& database = **opened;
    EXPECT_EQ(database.connection().userVersion(), 3);

    // Versions 2 and 3 add indexes and a table, and change nothing that was there.
    auto after = schemaOf(database.connection());
    // The autoindex is not created by name: SQLite adds such an entry itself for a PRIMARY KEY or
    // UNIQUE constraint of the table.
    const std::pair<const char*, const char*> additions[] = {
        {"idx_sessions_list", "sessions"},
        {"idx_sessions_live", "sessions"},
        {"idx_messages_streaming", "ai_messages"},
        {"session_heartbeats", "session_heartbeats"},
        {"sqlite_autoindex_session_heartbeats_1", "session_heartbeats"},
    };
    // Each expected addition is found, checked and taken out. What remains must equal the old
    // schema, statements included, so a lost, altered or unlisted entry fails the comparison
    // below. Erasing keeps the order by name.
    for (const auto& [name, table] : additions) {
        const auto added = std::find_if(after.begin(), after.end(), [name](const SQLiteConnection::Row& row) {
            return row.value(QStringLiteral("name"), SQLValue::null()).stringValue() == QLatin1String(name);
        });
        ASSERT_NE(added, after.end()) << name;
        EXPECT_EQ(added->value(QStringLiteral("tbl_name"), SQLValue::null()).stringValue(),
                  QLatin1String(table));
        after.erase(added);
    }
    EXPECT_EQ(after, before);

    auto sessions = VersionOneRecords::sessions();
    // Same order as the list, but with the long texts kept, since sessions() returns them and
    // sessionList() does not.
    std::vector<Session> byStart = sessions;
    std::sort(byStart.begin(), byStart.end(), [](const Session& a, const Session& b) {
        return a.startedAt.value_or(a.createdAt) > b.startedAt.value_or(b.createdAt);
    });
    EXPECT_EQ(valueOrFail(database.sessions()), byStart);
    EXPECT_EQ(valueOrFail(database.sessionList()), listed(sessions));
    for (const Session& session : sessions)
        EXPECT_EQ(valueOrFail(database.session(session.id)), session);
    EXPECT_EQ(valueOrFail(database.segments(QStringLiteral("0B6E3C1A-ENDED"))),
              VersionOneRecords::segments());
    EXPECT_EQ(valueOrFail(database.messages(QStringLiteral("0B6E3C1A-ENDED"))),
              VersionOneRecords::messages());
    EXPECT_EQ(valueOrFail(database.backgrounds()), VersionOneRecords::backgrounds());
    EXPECT_EQ(integrityOf(database.connection()), QStringLiteral("ok"));

    // The list follows later writes through the index.
    Session changed = sessions[1];
    // Saving under an existing id must replace the record. With another session deleted, two of
    // the three remain; listed() sorts them itself, so the order they are passed in does not
    // matter.
    changed.startedAt = 1'800'000'000;
    changed.status = SessionStatus::live;
    ASSERT_TRUE(database.saveSession(changed));
    ASSERT_TRUE(database.deleteSession(sessions[0].id));
    EXPECT_EQ(valueOrFail(database.sessionList()), listed({changed, sessions[2]}));
}

TEST_F(DatabaseUpgradeTest, OpeningAnUpgradedFileAgainChangesNothing) {
    ASSERT_TRUE(Database::open(path).hasValue());
    std::vector<SQLiteConnection::Row> upgraded;
    {
        // Takes the schema as the first upgrade left it, to compare with the one after the second
        // open.
        auto connection = bare();
        upgraded = schemaOf(*connection);
    }
    auto reopened = Database::open(path);
    ASSERT_TRUE(reopened.hasValue());
    EXPECT_EQ((*reopened)->connection().userVersion(), 3);
    EXPECT_EQ(schemaOf((*reopened)->connection()), upgraded);
}

// A program that knows only version 1 opens a version-3 file as it stands (it only upgrades
// earlier versions) and runs its own statements on the unchanged tables; SQLite keeps the new
// index up to date under its writes, so neither program misreads what the other wrote.
TEST_F(DatabaseUpgradeTest, ACurrentFileWrittenByAVersionOneProgramReadsTheSame) {
    ASSERT_TRUE(Database::open(path).hasValue());
    {
        // Plays the older program: it opens the file without upgrading and uses only SQL on the
        // sessions table.
        auto older = bare();
        ASSERT_EQ(older->userVersion(), 3);
        ASSERT_TRUE(older->execute(QStringLiteral(
            "INSERT INTO sessions (id, title, kind, background, status, created_at, started_at) "
            "VALUES ('OLDER', 'From the older program', 'general', 'long text', 'ended', 1750000000, "
            "1750000100)")));
        // A start of 1 sends this session to the end of the list, so its index entry has to move.
        ASSERT_TRUE(older->execute(QStringLiteral(
            "UPDATE sessions SET title = 'Renamed', started_at = 1 WHERE id = '9A7B1C44-LIVE'")));
        ASSERT_TRUE(older->execute(QStringLiteral("DELETE FROM sessions WHERE id = '5D0F9E22-READY'")));
        const auto rows = valueOrFail(older->query(QStringLiteral("SELECT id FROM sessions ORDER BY id")));
        // Three sessions, one added and one deleted, leave three.
        ASSERT_EQ(rows.size(), 3u);
    }
    auto opened = Database::open(path);
    ASSERT_TRUE(opened.hasValue());
    Database& database = **opened;
    // The integrity check also compares indexes with their tables, so a write that had missed an
    // index would show up here.
    EXPECT_EQ(integrityOf(database.connection()), QStringLiteral("ok"));
    const auto list = valueOrFail(database.sessionList());
    std::vector<QString> ids;
    for (const Session& session : list)
        ids.push_back(session.id);
    // Newest start first: OLDER has 1750000100 and the renamed session has 1, so the untouched one
    // falls between them.
    EXPECT_EQ(ids, (std::vector<QString>{"OLDER", "0B6E3C1A-ENDED", "9A7B1C44-LIVE"}));
    EXPECT_EQ(list[0].title, QStringLiteral("From the older program"));
    // The row was stored with 'long text', but the list leaves backgrounds out.
    EXPECT_EQ(list[0].background, QString());
    EXPECT_EQ(list[2].title, QStringLiteral("Renamed"));
    EXPECT_EQ(list[2].startedAt, 1.0);
}

TEST_F(DatabaseUpgradeTest, AStepThatFailsLeavesTheFileAtItsVersion) {
    QTemporaryDir other;
    // A separate file, not the fixture's copy, built so that an upgrade step cannot succeed.
    const QString narrow = other.filePath(QStringLiteral("narrow.sqlite"));
    {
        auto connection = SQLiteConnection::open(narrow);
        ASSERT_TRUE(connection.hasValue());
        // The list's index names columns this table lacks.
        ASSERT_TRUE((*connection)->execute(QStringLiteral("CREATE TABLE sessions (id, kind, created_at)")));
        (*connection)->setUserVersion(1);
    }
    EXPECT_FALSE(Database::open(narrow).hasValue());
    auto connection = SQLiteConnection::open(narrow);
    ASSERT_TRUE(connection.hasValue());
    // Still at 1, so the file does not claim an upgrade it never got.
    EXPECT_EQ((*connection)->userVersion(), 1);
    // The table has no key or unique column, so SQLite adds no index of its own and one found here
    // could only come from the failed upgrade.
    const auto indexes = valueOrFail(
        (*connection)->query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index'")));
    EXPECT_TRUE(indexes.empty());
}
