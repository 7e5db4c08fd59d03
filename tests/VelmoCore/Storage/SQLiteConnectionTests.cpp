/*
 * Exercises SQLiteConnection against real SQLite, in temporary files where journaling, paths or
 * threads matter and in memory elsewhere. The tests follow a statement from binding through
 * stepping to the rows or the error it gives, then look at transactions built on top of that. Two
 * helpers open a connection and read one value, and both record a failure without ending the test.
 */
#include "Storage/SQLiteConnection.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <thread>

using velmo::core::Expected;
using velmo::core::SQLiteConnection;
using velmo::core::SQLiteError;
using velmo::core::SQLValue;
using velmo::core::Unexpected;

namespace {

// Gives a null pointer after a failed open, so callers assert on the result before using it.
std::unique_ptr<SQLiteConnection> openOrFail(const QString& path) {
    auto connection = SQLiteConnection::open(path);
    EXPECT_TRUE(connection.hasValue()) << (connection ? "" : connection.error().description().toStdString());
    return connection ? std::move(*connection) : nullptr;
}

// Reads one column of the first row. A failed query, an empty result and an unknown column all
// give null, so comparing with a non-null value catches each of them.
SQLValue single(SQLiteConnection& connection, const QString& sql, const QString& column) {
    auto rows = connection.query(sql);
    EXPECT_TRUE(rows.hasValue());
    if (!rows || rows->empty())
        return SQLValue::null();
    return rows->front().value(column, SQLValue::null());
}

} // namespace

TEST(SQLiteConnection, FilesUseTheWriteAheadJournalAndEveryConnectionEnforcesForeignKeys) {
    QTemporaryDir folder;
    auto file = openOrFail(folder.filePath(QStringLiteral("a.sqlite")));
    ASSERT_TRUE(file);
    EXPECT_EQ(single(*file, QStringLiteral("PRAGMA journal_mode"), QStringLiteral("journal_mode")),
              SQLValue::text(QStringLiteral("wal")));
    // SQLite keeps this setting per connection rather than in the file, so it has to be turned on
    // at each open.
    EXPECT_EQ(single(*file, QStringLiteral("PRAGMA foreign_keys"), QStringLiteral("foreign_keys")),
              SQLValue::integer(1));
    EXPECT_EQ(single(*file, QStringLiteral("PRAGMA synchronous"), QStringLiteral("synchronous")),
              SQLValue::integer(1));

    // A database in memory cannot use the write-ahead journal and reports "memory" instead;
    // opening it must succeed all the same.
    auto memory = openOrFail(QStringLiteral(":memory:"));
    ASSERT_TRUE(memory);
    EXPECT_EQ(single(*memory, QStringLiteral("PRAGMA journal_mode"), QStringLiteral("journal_mode")),
              SQLValue::text(QStringLiteral("memory")));
    EXPECT_EQ(single(*memory, QStringLiteral("PRAGMA foreign_keys"), QStringLiteral("foreign_keys")),
              SQLValue::integer(1));
}

TEST(SQLiteConnection, FailuresCarryCodeMessageAndStatement) {
    QTemporaryDir folder;
    // SQLite creates a missing file but not a missing folder. No statement was involved, so the
    // error has no SQL and its description ends without the bracketed part.
    auto unopened = SQLiteConnection::open(folder.filePath(QStringLiteral("missing/a.sqlite")));
    ASSERT_FALSE(unopened.hasValue());
    EXPECT_EQ(unopened.error().code, SQLITE_CANTOPEN);
    EXPECT_EQ(unopened.error().sql, std::nullopt);
    EXPECT_EQ(unopened.error().description(),
              QStringLiteral("SQLite error 14: unable to open database file"));

    auto connection = openOrFail(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection);
    auto syntax = connection->execute(QStringLiteral("SELEC 1"));
    ASSERT_FALSE(syntax.hasValue());
    // The message is SQLite's own, and the statement is kept exactly as it was passed in.
    EXPECT_EQ(syntax.error(), (SQLiteError{SQLITE_ERROR, QStringLiteral("near \"SELEC\": syntax error"),
                                           QStringLiteral("SELEC 1")}));
    EXPECT_EQ(syntax.error().description(),
              QStringLiteral("SQLite error 1: near \"SELEC\": syntax error [SELEC 1]"));

    // SQLite prepares empty or comment-only text without an error but yields no statement to run.
    // The connection reports that as a failure, which is why the code is 0.
    for (const QString& empty : {QString(), QStringLiteral("-- only a comment")}) {
        auto nothing = connection->query(empty);
        ASSERT_FALSE(nothing.hasValue());
        EXPECT_EQ(nothing.error().code, 0);
        EXPECT_EQ(nothing.error().sql, empty);
    }

    // Two values for one placeholder: binding the second is out of range. Too few values are
    // accepted, as the round-trip test shows.
    auto tooMany =
        connection->execute(QStringLiteral("SELECT ?"), {SQLValue::integer(1), SQLValue::integer(2)});
    ASSERT_FALSE(tooMany.hasValue());
    EXPECT_EQ(tooMany.error().code, SQLITE_RANGE);
    EXPECT_EQ(tooMany.error().sql, QStringLiteral("SELECT ?"));

    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TABLE t (v INTEGER NOT NULL)")));
    auto constraint = connection->execute(QStringLiteral("INSERT INTO t (v) VALUES (NULL)"));
    ASSERT_FALSE(constraint.hasValue());
    // This is the primary result code, not the extended one that SQLite has for NOT NULL.
    EXPECT_EQ(constraint.error().code, SQLITE_CONSTRAINT);
    // A failed statement must not leave the connection blocked for the next one.
    EXPECT_EQ(single(*connection, QStringLiteral("SELECT 5 AS still_usable"), QStringLiteral("still_usable")),
              SQLValue::integer(5));
}

TEST(SQLiteConnection, AFullDiskIsToldInWordsWithoutTheStatement) {
    auto connection = openOrFail(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TABLE t (v TEXT NOT NULL)")));
    const auto pages = single(*connection, QStringLiteral("PRAGMA page_count"), QStringLiteral("page_count"));
    ASSERT_TRUE(connection->query(QStringLiteral("PRAGMA max_page_count = %1").arg(*pages.intValue())));
    // At SQLite's default page size of 4096 bytes, 20000 characters need about five pages, and
    // none can be added.
    auto full = connection->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"),
                                    {SQLValue::text(QString(20000, QLatin1Char('x')))});
    ASSERT_FALSE(full.hasValue());
    EXPECT_TRUE(full.error().isDiskFull());
    EXPECT_EQ(full.error().reason(), QStringLiteral("the disk is full"));

    // Other errors keep SQLite's message as their reason; only the full disk gets its own words.
    auto syntax = connection->execute(QStringLiteral("SELEC 1"));
    ASSERT_FALSE(syntax.hasValue());
    EXPECT_FALSE(syntax.error().isDiskFull());
    EXPECT_EQ(syntax.error().reason(), QStringLiteral("near \"SELEC\": syntax error"));
}

TEST(SQLiteConnection, ValuesRoundTripByStorageClass) {
    auto connection = openOrFail(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection);
    // Columns without a declared type do not convert what is stored, so each value should come
    // back in the class it was bound with.
    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TABLE t (i, r, s, b, n, unbound)")));
    const QString text = QStringLiteral("héllo ✓ 👩‍💻");
    // The length is given because the array starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray bytes("\x00\x01\xff", 3);
    // Six placeholders but five values: the last stays unbound, and SQLite stores null for it.
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)"),
                                    {SQLValue::integer(-42), SQLValue::real(0.5), SQLValue::text(text),
                                     SQLValue::blob(bytes), SQLValue::null()}));
    // The second row takes the edges: the smallest integer, text with a zero character inside (6 +
    // 1 + 5 = 12 bytes), and an empty blob and an empty text that must not turn into null.
    ASSERT_TRUE(
        connection->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)"),
                            {SQLValue::integer(std::numeric_limits<std::int64_t>::min()),
                             SQLValue::real(-1e300), SQLValue::text(QString::fromUtf8("before\0after", 12)),
                             SQLValue::blob(QByteArray()), SQLValue::text(QString())}));

    auto rows = connection->query(QStringLiteral("SELECT i, r, s, b, n, unbound FROM t ORDER BY rowid"));
    ASSERT_TRUE(rows.hasValue());
    ASSERT_EQ(rows->size(), 2u);
    const auto& first = (*rows)[0];
    EXPECT_EQ(first.size(), 6);
    EXPECT_EQ(first.value(QStringLiteral("i"), SQLValue::null()), SQLValue::integer(-42));
    EXPECT_EQ(first.value(QStringLiteral("r"), SQLValue::null()), SQLValue::real(0.5));
    EXPECT_EQ(first.value(QStringLiteral("s"), SQLValue::null()), SQLValue::text(text));
    EXPECT_EQ(first.value(QStringLiteral("b"), SQLValue::null()), SQLValue::blob(bytes));
    // The fallback is 0 rather than null here, so a column missing from the row cannot pass for a
    // stored null.
    EXPECT_EQ(first.value(QStringLiteral("n"), SQLValue::integer(0)), SQLValue::null());
    EXPECT_EQ(first.value(QStringLiteral("unbound"), SQLValue::integer(0)), SQLValue::null());

    const auto& second = (*rows)[1];
    EXPECT_EQ(second.value(QStringLiteral("i"), SQLValue::null()),
              SQLValue::integer(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(second.value(QStringLiteral("r"), SQLValue::null()), SQLValue::real(-1e300));
    EXPECT_EQ(second.value(QStringLiteral("s"), SQLValue::null()),
              SQLValue::text(QString::fromUtf8("before\0after", 12)));
    EXPECT_EQ(second.value(QStringLiteral("b"), SQLValue::null()), SQLValue::blob(QByteArray()));
    EXPECT_EQ(second.value(QStringLiteral("n"), SQLValue::null()), SQLValue::text(QString()));
}

TEST(SQLiteConnection, RowsKeepStepOrderAndTheLaterOfTwoSameNamedColumns) {
    auto connection = openOrFail(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection);
    // Both columns are named x and a row holds one value per name, so the second replaces the
    // first: 3 is read as 30. The values are unsorted to show that rows keep the order in which
    // SQLite steps through them.
    auto rows = connection->query(
        QStringLiteral("SELECT column1 AS x, column1 * 10 AS x FROM (VALUES (3), (1), (2))"));
    ASSERT_TRUE(rows.hasValue());
    ASSERT_EQ(rows->size(), 3u);
    std::vector<SQLValue> values;
    for (const auto& row : *rows) {
        EXPECT_EQ(row.size(), 1);
        values.push_back(row.value(QStringLiteral("x"), SQLValue::null()));
    }
    EXPECT_EQ(values, (std::vector{SQLValue::integer(30), SQLValue::integer(10), SQLValue::integer(20)}));

    // A statement that returns rows may also go through execute, which succeeds without handing
    // them over.
    EXPECT_TRUE(connection->execute(QStringLiteral("SELECT * FROM (VALUES (1), (2))")));
    // No rows is a success with an empty list, not an error.
    auto none = connection->query(QStringLiteral("SELECT 1 WHERE 0"));
    ASSERT_TRUE(none.hasValue());
    EXPECT_TRUE(none->empty());
}

TEST(SQLiteConnection, UserVersionAndChanges) {
    auto connection = openOrFail(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->userVersion(), 0);
    connection->setUserVersion(1);
    EXPECT_EQ(connection->userVersion(), 1);

    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TABLE t (v)")));
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)")));
    EXPECT_EQ(connection->changes(), 3);
    // Only 2 and 3 are above 1, so two rows change.
    ASSERT_TRUE(connection->execute(QStringLiteral("UPDATE t SET v = 0 WHERE v > 1")));
    EXPECT_EQ(connection->changes(), 2);
    // A SELECT leaves the count of the last write standing, so changes() means something only
    // right after a write.
    ASSERT_TRUE(connection->execute(QStringLiteral("SELECT * FROM t")));
    EXPECT_EQ(connection->changes(), 2);
}

TEST(SQLiteConnection, TransactionKeepsAllOrNothingAndReportsTheFailingStep) {
    auto connection = openOrFail(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)")));
    // The deferred key is checked at COMMIT instead of at the insert, which lets a transaction
    // below fail at its very last step.
    ASSERT_TRUE(connection->execute(QStringLiteral(
        "CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)")));
    auto count = [&](const QString& table) {
        return single(*connection, QStringLiteral("SELECT count(*) AS n FROM ") + table, QStringLiteral("n"));
    };

    // When the body succeeds, its value is passed on after the commit.
    auto committed = connection->transaction([&]() -> Expected<int, SQLiteError> {
        if (auto inserted = connection->execute(QStringLiteral("INSERT INTO parent VALUES (1)")); !inserted)
            return Unexpected{inserted.error()};
        return 7;
    });
    ASSERT_TRUE(committed.hasValue());
    EXPECT_EQ(*committed, 7);
    EXPECT_EQ(count(QStringLiteral("parent")), SQLValue::integer(1));

    // The first insert succeeds and the second names a table that does not exist. The caller gets
    // that step's error, and parent still has one row because the insert of 2 was undone.
    auto failed = connection->transaction([&]() -> Expected<void, SQLiteError> {
        if (auto inserted = connection->execute(QStringLiteral("INSERT INTO parent VALUES (2)")); !inserted)
            return Unexpected{inserted.error()};
        return connection->execute(QStringLiteral("INSERT INTO missing VALUES (1)"));
    });
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error().sql, QStringLiteral("INSERT INTO missing VALUES (1)"));
    EXPECT_EQ(count(QStringLiteral("parent")), SQLValue::integer(1));

    // The body itself succeeds, as parent 99 is missed only at COMMIT. SQLite keeps a transaction
    // open after such a refusal, so it must be rolled back for child to be empty and the BEGIN
    // below to work.
    auto commitFails = connection->transaction(
        [&] { return connection->execute(QStringLiteral("INSERT INTO child VALUES (99)")); });
    ASSERT_FALSE(commitFails.hasValue());
    EXPECT_EQ(commitFails.error().code, SQLITE_CONSTRAINT);
    EXPECT_EQ(commitFails.error().sql, QStringLiteral("COMMIT"));
    EXPECT_EQ(count(QStringLiteral("child")), SQLValue::integer(0));

    // SQLite allows no transaction inside another, so the helper's own BEGIN IMMEDIATE is refused.
    // The outer one has to survive that, which the ROLLBACK proves by succeeding.
    ASSERT_TRUE(connection->execute(QStringLiteral("BEGIN")));
    auto nested = connection->transaction([&]() -> Expected<void, SQLiteError> { return {}; });
    ASSERT_FALSE(nested.hasValue());
    EXPECT_EQ(nested.error().sql, QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_TRUE(connection->execute(QStringLiteral("ROLLBACK")));
}

TEST(SQLiteConnection, TransactionsOfSeveralThreadsNeverInterleave) {
    QTemporaryDir folder;
    auto connection = openOrFail(folder.filePath(QStringLiteral("counter.sqlite")));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TABLE counter (n INTEGER NOT NULL)")));
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO counter VALUES (0)")));

    constexpr int threads = 4;
    constexpr int rounds = 100;
    std::vector<std::thread> workers;
    // Atomic because all workers add to it. They only count failures, and the test judges the
    // total after joining them.
    std::atomic<int> failures = 0;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                // Reads the counter and writes it back in two statements on the one shared
                // connection. If two threads interleaved, both could read 5 and both write 6,
                // losing a step; the final 4 * 100 = 400 shows that none was lost.
                auto done = connection->transaction([&]() -> Expected<void, SQLiteError> {
                    auto rows = connection->query(QStringLiteral("SELECT n FROM counter"));
                    if (!rows)
                        return Unexpected{rows.error()};
                    // A value that is not an integer would throw the counter far below zero, so
                    // the final sum could not come out right by chance.
                    const auto n = rows->front().value(QStringLiteral("n"), SQLValue::null()).intValue();
                    return connection->execute(QStringLiteral("UPDATE counter SET n = ?"),
                                               {SQLValue::integer(n.value_or(-1000000) + 1)});
                });
                if (!done)
                    ++failures;
            }
        });
    }
    // The workers use the locals of this test by reference, so they must end before those are read
    // or destroyed.
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(single(*connection, QStringLiteral("SELECT n FROM counter"), QStringLiteral("n")),
              SQLValue::integer(threads * rounds));
}

TEST(SQLiteConnection, ForEachRowHandsOverEachRowByPositionAndStopsAtAFailingStep) {
    auto connection = openOrFail(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute(QStringLiteral("CREATE TABLE t (i, s)")));
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO t VALUES (1, ?), (2, X'41'), (3, 'c')"),
                                    {SQLValue::text(QString::fromUtf8("a\0b", 3))}));

    // Owns copies of what a row showed, so it can be compared after stepping has moved on.
    struct Seen {
        SQLValue value;
        std::optional<std::string> bytes;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    std::vector<int> positions;
    auto stepped = connection->forEachRow(
        QStringLiteral("SELECT s, i AS s, i FROM t WHERE i < ? ORDER BY i"), {SQLValue::integer(3)},
        [&](const velmo::core::SQLiteRow& row) {
            // The name s occurs at positions 0 and 1, and the later one wins, as in query(). An
            // unknown name gives -1.
            positions = {row.columnCount(), row.columnIndex(QLatin1String("s")),
                         row.columnIndex(QLatin1String("i")), row.columnIndex(QLatin1String("missing"))};
            const auto bytes = row.textBytes(0);
            // Only text has text bytes: the first row gives all three, zero byte included, and the
            // blob X'41' gives none though its value is read as usual.
            seen.push_back({row.value(0), bytes ? std::optional<std::string>(*bytes) : std::nullopt});
        });
    ASSERT_TRUE(stepped.hasValue());
    EXPECT_EQ(positions, (std::vector<int>{3, 1, 2, -1}));
    EXPECT_EQ(seen, (std::vector<Seen>{{SQLValue::text(QString::fromUtf8("a\0b", 3)), std::string("a\0b", 3)},
                                       {SQLValue::blob(QByteArray("A")), std::nullopt}}));

    // Rows come in insertion order; the third overflows, after two were handed over.
    int visited = 0;
    // In row 3 the argument is the smallest 64-bit integer, whose absolute value does not fit, so
    // SQLite fails while stepping rather than while preparing.
    const QString failing =
        QStringLiteral("SELECT CASE WHEN i = 3 THEN abs(-9223372036854775807 - 1) ELSE i END FROM t");
    auto failed = connection->forEachRow(failing, {}, [&](const velmo::core::SQLiteRow&) { ++visited; });
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error().sql, failing);
    EXPECT_EQ(visited, 2);
    // An unknown column fails when the statement is prepared, before there is any row to hand
    // over.
    EXPECT_FALSE(
        connection->forEachRow(QStringLiteral("SELECT nope FROM t"), {}, [](const auto&) {}).hasValue());
}
