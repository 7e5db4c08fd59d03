/*
 * Runs SQL on one SQLite handle, which the connection owns and closes. A statement is prepared,
 * bound, stepped to its end and finalized within a single call, under the lock, so none outlives
 * the call that made it. query() is built on forEachRow(), and the version accessors on query()
 * and execute(). Errors are copied out of the handle before the statement is finalized, because
 * SQLite keeps only the state of its latest call.
 */
#include "Storage/SQLiteConnection.h"

#include <sqlite3.h>

namespace velmo::core {

namespace {

int bind(sqlite3_stmt* statement, int index, const SQLValue& value) {
    switch (value.kind()) {
    case SQLValue::Kind::integer:
        return sqlite3_bind_int64(statement, index, value.integerPayload());
    case SQLValue::Kind::real:
        return sqlite3_bind_double(statement, index, value.realPayload());
    case SQLValue::Kind::text: {
        const QByteArray utf8 = value.textPayload().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // on return, before the statement is stepped.
        return sqlite3_bind_text64(statement, index, utf8.constData(),
                                   static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case SQLValue::Kind::blob: {
        // A null pointer would bind NULL; an empty blob must stay a zero-length blob.
        static const char empty = 0;
        const QByteArray& bytes = value.blobPayload();
        return sqlite3_bind_blob(statement, index, bytes.isEmpty() ? &empty : bytes.constData(),
                                 static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case SQLValue::Kind::null:
        return sqlite3_bind_null(statement, index);
    }
    // Reached only by a kind outside the enumeration.
    return SQLITE_MISUSE;
}

} // namespace

Expected<std::unique_ptr<SQLiteConnection>, SQLiteError> SQLiteConnection::open(const QString& path) {
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (result != SQLITE_OK || handle == nullptr) {
        QString message = QStringLiteral("unable to open database");
        if (handle != nullptr) {
            // The text belongs to the handle, so it is copied before the close. SQLite usually
            // hands back a handle even when opening fails, and it must still be closed.
            message = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_close_v2(handle);
        }
        return Unexpected{SQLiteError{result, message, std::nullopt}};
    }

    // From here the connection owns the handle, so each early return below closes it.
    std::unique_ptr<SQLiteConnection> connection(new SQLiteConnection(handle));
    // Waits up to 3 seconds for another connection's lock before failing with SQLITE_BUSY. Set
    // first so that it also covers the journal change below.
    sqlite3_busy_timeout(handle, 3000);
    // An in-memory database has no file, so the journal and flush settings are skipped.
    if (path != QLatin1String(":memory:")) {
        if (auto journal = connection->execute(QStringLiteral("PRAGMA journal_mode = WAL")); !journal)
            return Unexpected{journal.error()};
        // With the write-ahead journal, NORMAL survives any crash of the program; only a power cut
        // can lose the last commits. A flush per commit would cost about a millisecond per saved
        // transcript segment on the main thread.
        if (auto synchronous = connection->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
            !synchronous)
            return Unexpected{synchronous.error()};
    }
    // SQLite's enforcement is set per connection, not stored in the file. Without it, ON DELETE
    // CASCADE in the schema would do nothing.
    if (auto keys = connection->execute(QStringLiteral("PRAGMA foreign_keys = ON")); !keys)
        return Unexpected{keys.error()};
    return connection;
}

SQLiteConnection::SQLiteConnection(sqlite3* handle) : handle_(handle) {}

SQLiteConnection::~SQLiteConnection() {
    sqlite3_close_v2(handle_);
}

// Call it straight after the failing call and under the lock: another call on the handle may
// replace the message.
SQLiteError SQLiteConnection::errorFor(int code, const QString& sql) const {
    const QString message =
        handle_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QStringLiteral("unknown error");
    return SQLiteError{code, message, sql};
}

// Takes no lock itself; the callers hold it. On success the caller must finalize the statement, on
// failure nothing is left to free.
Expected<sqlite3_stmt*, SQLiteError> SQLiteConnection::prepare(const QString& sql,
                                                               const Parameters& parameters) {
    sqlite3_stmt* statement = nullptr;
    // The tail is not asked for, so only the first statement in sql is run.
    const int prepared = sqlite3_prepare_v2(handle_, sql.toUtf8().constData(), -1, &statement, nullptr);
    // Empty text or a lone comment gives SQLITE_OK with a null statement, which is refused here
    // too.
    if (prepared != SQLITE_OK || statement == nullptr)
        return Unexpected{errorFor(prepared, sql)};
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // SQLite numbers parameters from 1, so parameters[0] goes to index 1.
        const int bound = bind(statement, static_cast<int>(i + 1), parameters[i]);
        if (bound != SQLITE_OK) {
            SQLiteError error = errorFor(bound, sql);
            sqlite3_finalize(statement);
            return Unexpected{error};
        }
    }
    return statement;
}

Expected<void, SQLiteError> SQLiteConnection::execute(const QString& sql, const Parameters& parameters) {
    std::lock_guard guard(lock_);
    auto prepared = prepare(sql, parameters);
    if (!prepared)
        return Unexpected{prepared.error()};
    sqlite3_stmt* statement = *prepared;
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW)
        result = sqlite3_step(statement);
    std::optional<SQLiteError> error;
    if (result != SQLITE_DONE)
        error = errorFor(result, sql);
    sqlite3_finalize(statement);
    if (error)
        return Unexpected{*error};
    return {};
}

Expected<std::vector<SQLiteConnection::Row>, SQLiteError>
SQLiteConnection::query(const QString& sql, const Parameters& parameters) {
    std::vector<QString> names;
    std::vector<Row> rows;
    auto stepped = forEachRow(sql, parameters, [&](const SQLiteRow& current) {
        const int columns = current.columnCount();
        // Names are read once, at the first row, and reused for the rest.
        if (names.empty()) {
            for (int column = 0; column < columns; ++column)
                names.push_back(current.columnName(column));
        }
        Row row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row.insert(names[static_cast<std::size_t>(column)], current.value(column));
        rows.push_back(std::move(row));
    });
    if (!stepped)
        return Unexpected{stepped.error()};
    return rows;
}

Expected<void, SQLiteError> SQLiteConnection::forEachRow(const QString& sql, const Parameters& parameters,
                                                         const std::function<void(const SQLiteRow&)>& visit) {
    // Held until the last row has been visited, so a slow visitor keeps other threads waiting.
    std::lock_guard guard(lock_);
    auto prepared = prepare(sql, parameters);
    if (!prepared)
        return Unexpected{prepared.error()};
    sqlite3_stmt* statement = *prepared;
    // One object serves the whole loop and reads the row the statement stands on, so a visitor
    // must copy what it keeps before returning.
    const SQLiteRow current(statement);
    int result = sqlite3_step(statement);
    while (result == SQLITE_ROW) {
        visit(current);
        result = sqlite3_step(statement);
    }
    std::optional<SQLiteError> error;
    if (result != SQLITE_DONE)
        error = errorFor(result, sql);
    sqlite3_finalize(statement);
    if (error)
        return Unexpected{*error};
    return {};
}

// The result is dropped: after some errors SQLite has already ended the transaction itself, and
// ROLLBACK then fails with nothing left to undo.
void SQLiteConnection::rollback() {
    (void)execute(QStringLiteral("ROLLBACK"));
}

// A failed query gives 0, the same as a new file whose version was never set.
std::int64_t SQLiteConnection::userVersion() {
    auto rows = query(QStringLiteral("PRAGMA user_version"));
    if (!rows || rows->empty())
        return 0;
    const auto found = rows->front().constFind(QStringLiteral("user_version"));
    if (found == rows->front().constEnd())
        return 0;
    return found->intValue().value_or(0);
}

void SQLiteConnection::setUserVersion(std::int64_t version) {
    (void)execute(QStringLiteral("PRAGMA user_version = ") + QString::number(version));
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on this handle. The lock covers only this
// call, so a write by another thread in between would change the answer.
std::int64_t SQLiteConnection::changes() {
    std::lock_guard guard(lock_);
    return sqlite3_changes64(handle_);
}

} // namespace velmo::core
