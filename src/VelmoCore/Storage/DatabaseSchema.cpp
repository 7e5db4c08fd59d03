#include "Storage/DatabaseSchema.h"

#include "Storage/Database.h"

#include <algorithm>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace velmo::core {

namespace {

// The steps of the schema, each bringing a file from one version to the next: the first creates
// version 1 in an empty file. Versions only add to what earlier ones made, so a program that knows
// an earlier version reads and writes a later file the same way (see DatabaseSchema::migrate()).
const std::vector<std::vector<const char*>> schemaSteps = {
    {
        "CREATE TABLE IF NOT EXISTS sessions (\n"
        "    id TEXT PRIMARY KEY NOT NULL,\n"
        "    title TEXT NOT NULL DEFAULT '',\n"
        "    kind TEXT NOT NULL,\n"
        "    company TEXT NOT NULL DEFAULT '',\n"
        "    role TEXT NOT NULL DEFAULT '',\n"
        "    background TEXT NOT NULL DEFAULT '',\n"
        "    briefing TEXT NOT NULL DEFAULT '',\n"
        "    extra_instructions TEXT NOT NULL DEFAULT '',\n"
        "    language TEXT NOT NULL DEFAULT 'en-US',\n"
        "    answer_length TEXT NOT NULL DEFAULT 'balanced',\n"
        "    answer_format TEXT NOT NULL DEFAULT 'scriptAndBullets',\n"
        "    answer_tone TEXT NOT NULL DEFAULT 'simple',\n"
        "    use_star INTEGER NOT NULL DEFAULT 0,\n"
        "    save_transcript INTEGER NOT NULL DEFAULT 1,\n"
        "    status TEXT NOT NULL DEFAULT 'ready',\n"
        "    created_at REAL NOT NULL,\n"
        "    started_at REAL,\n"
        "    ended_at REAL\n"
        ")",
        "CREATE TABLE IF NOT EXISTS transcript_segments (\n"
        "    id TEXT PRIMARY KEY NOT NULL,\n"
        "    session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,\n"
        "    speaker TEXT NOT NULL,\n"
        "    text TEXT NOT NULL,\n"
        "    started_at REAL NOT NULL,\n"
        "    ended_at REAL NOT NULL\n"
        ")",
        "CREATE INDEX IF NOT EXISTS idx_segments_session ON transcript_segments(session_id, started_at)",
        "CREATE TABLE IF NOT EXISTS ai_messages (\n"
        "    id TEXT PRIMARY KEY NOT NULL,\n"
        "    session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,\n"
        "    kind TEXT NOT NULL,\n"
        "    question TEXT NOT NULL DEFAULT '',\n"
        "    content TEXT NOT NULL DEFAULT '',\n"
        "    status TEXT NOT NULL,\n"
        "    engine_name TEXT NOT NULL DEFAULT '',\n"
        "    error_text TEXT,\n"
        "    created_at REAL NOT NULL\n"
        ")",
        "CREATE INDEX IF NOT EXISTS idx_messages_session ON ai_messages(session_id, created_at)",
        "CREATE TABLE IF NOT EXISTS saved_backgrounds (\n"
        "    id TEXT PRIMARY KEY NOT NULL,\n"
        "    name TEXT NOT NULL,\n"
        "    text TEXT NOT NULL,\n"
        "    updated_at REAL NOT NULL\n"
        ")",
    },
    // Version 2: the list of sessions in its order, read from the index alone, without stepping
    // over the long texts stored before the status and dates in each row.
    {
        "CREATE INDEX IF NOT EXISTS idx_sessions_list ON sessions(\n"
        "    COALESCE(started_at, created_at), created_at, id, title, kind, company, role, language,\n"
        "    answer_length, answer_format, answer_tone, use_star, save_transcript, status, started_at,\n"
        "    ended_at)",
    },
    // Version 3: the sessions a crash left live, found at start-up without reading every row; the
    // time each live session was last known to run; and the answers still streaming per session.
    {
        "CREATE INDEX IF NOT EXISTS idx_sessions_live ON sessions(status) WHERE status = 'live'",
        "CREATE TABLE IF NOT EXISTS session_heartbeats (\n"
        "    session_id TEXT PRIMARY KEY NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,\n"
        "    at REAL NOT NULL\n"
        ")",
        "CREATE INDEX IF NOT EXISTS idx_messages_streaming ON ai_messages(session_id) WHERE status = "
        "'streaming'",
    },
};

// Every table with its columns, as pairs of names, read the same way from a file and from a fresh
// copy of the schema.
const QString schemaColumnsQuery =
    QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                   "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'");

using SchemaColumns = std::vector<std::pair<QString, QString>>;

Expected<SchemaColumns, SQLiteError> schemaColumns(SQLiteConnection& connection) {
    SchemaColumns columns;
    auto stepped = connection.forEachRow(schemaColumnsQuery, {}, [&](const SQLiteRow& row) {
        columns.emplace_back(row.value(0).stringValue().value_or(QString()),
                             row.value(1).stringValue().value_or(QString()));
    });
    if (!stepped)
        return Unexpected{stepped.error()};
    return columns;
}

// The tables and columns of the current schema, from a copy made once in memory.
const SchemaColumns& expectedColumns() {
    static const SchemaColumns expected = [] {
        auto connection = SQLiteConnection::open(QStringLiteral(":memory:"));
        SchemaColumns columns;
        if (!connection)
            return columns;
        for (const auto& step : schemaSteps) {
            for (const char* statement : step) {
                if (!(*connection)->execute(QString::fromUtf8(statement)))
                    return columns;
            }
        }
        auto read = schemaColumns(**connection);
        return read ? std::move(*read) : columns;
    }();
    return expected;
}

} // namespace

Expected<void, SQLiteError> DatabaseSchema::check(SQLiteConnection& connection, const QString& path) {
    // A file whose version says its tables are there, but some are not, would open as if it were
    // empty and fail at every save. A later version is the later program's to judge.
    if (connection.userVersion() > Database::currentSchemaVersion)
        return {};
    const auto found = schemaColumns(connection);
    if (!found)
        return Unexpected{found.error()};
    for (const auto& expected : expectedColumns()) {
        if (std::find(found->begin(), found->end(), expected) != found->end())
            continue;
        const auto& [table, column] = expected;
        const bool tableFound = std::any_of(found->begin(), found->end(), [&expected](const auto& entry) {
            return entry.first == expected.first;
        });
        const QString lack = tableFound ? QStringLiteral("the table %1 has no column %2").arg(table, column)
                                        : QStringLiteral("the table %1 is missing").arg(table);
        return Unexpected{SQLiteError{
            SQLITE_CORRUPT, QStringLiteral("the database %1 is damaged: %2").arg(path, lack), std::nullopt}};
    }
    return {};
}

Expected<void, SQLiteError> DatabaseSchema::migrate(SQLiteConnection& connection) {
    // A later version is used as it stands: it only added to the schema, so every statement here
    // means on it what it means on the current one.
    for (std::int64_t version = connection.userVersion(); version < Database::currentSchemaVersion;
         ++version) {
        // The step and its version write commit together, so a file is at one version or the next.
        auto stepped = connection.transaction([&]() -> Expected<void, SQLiteError> {
            for (const char* statement : schemaSteps[static_cast<size_t>(version)]) {
                if (auto done = connection.execute(QString::fromUtf8(statement)); !done)
                    return done;
            }
            return connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        });
        if (!stepped)
            return stepped;
    }
    return {};
}

} // namespace velmo::core
