#pragma once

#include "Runtime/Expected.h"
#include "Storage/SQLValue.h"
#include "Storage/SQLiteError.h"
#include "Storage/SQLiteRow.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmo::core {

// One connection of the SQLite library, opened in serialized mode. Any thread may call it:
// every statement runs under a recursive lock, and a transaction holds that lock from BEGIN to
// COMMIT or ROLLBACK, so no other thread's statement lands inside it. Statements are compiled
// per call and never cached; values are copied in at binding and out before the next step.
class SQLiteConnection {
public:
    using Row = QHash<QString, SQLValue>;
    using Parameters = std::vector<SQLValue>;

    // Opens (creating if needed) the file at path; ":memory:" gives a private in-memory database.
    // Files get the write-ahead journal, flushed at checkpoints (synchronous NORMAL); foreign keys
    // are on.
    static Expected<std::unique_ptr<SQLiteConnection>, SQLiteError> open(const QString& path);

    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    Expected<void, SQLiteError> execute(const QString& sql, const Parameters& parameters = {});
    Expected<std::vector<Row>, SQLiteError> query(const QString& sql, const Parameters& parameters = {});
    // Hands each row to visit as it is stepped, without collecting rows or naming values: for
    // long lists read straight into records.
    Expected<void, SQLiteError> forEachRow(const QString& sql, const Parameters& parameters,
                                           const std::function<void(const SQLiteRow&)>& visit);

    // Runs operation (returning Expected<T, SQLiteError>) inside BEGIN IMMEDIATE ... COMMIT.
    // A failing operation or commit is rolled back and its own error returned.
    template <typename Operation>
    auto transaction(Operation&& operation) -> std::invoke_result_t<Operation&> {
        std::lock_guard guard(lock_);
        if (auto begun = execute(QStringLiteral("BEGIN IMMEDIATE")); !begun)
            return Unexpected{begun.error()};
        auto result = operation();
        if (!result) {
            rollback();
            return result;
        }
        if (auto committed = execute(QStringLiteral("COMMIT")); !committed) {
            rollback();
            return Unexpected{committed.error()};
        }
        return result;
    }

    // The schema version; 0 when it cannot be read. Writing drops any failure.
    std::int64_t userVersion();
    void setUserVersion(std::int64_t version);

    // Rows changed by the most recent finished INSERT, UPDATE or DELETE on this connection.
    std::int64_t changes();

private:
    explicit SQLiteConnection(sqlite3* handle);

    Expected<sqlite3_stmt*, SQLiteError> prepare(const QString& sql, const Parameters& parameters);
    SQLiteError errorFor(int code, const QString& sql) const;
    void rollback();

    sqlite3* handle_;
    std::recursive_mutex lock_;
};

} // namespace velmo::core
