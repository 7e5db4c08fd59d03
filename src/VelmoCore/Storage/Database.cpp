/*
 * Stores sessions, transcript segments, AI messages, heartbeats and saved backgrounds through one
 * SQLite connection and turns rows back into records. Opening runs from the folders and a former
 * database to the connection, then the schema's migration and check; a failure at one of these
 * steps is returned in place of a `Database`. Saving is an upsert, so storing a record again under
 * the same id revises its row. Sessions are read by column position and the other records by
 * column name, and on both paths a row that lacks a required field is left out of the result
 * without an error.
 */
#include "Storage/Database.h"

#include "Models/EnumText.h"
#include "Storage/DatabaseFiles.h"
#include "Storage/DatabaseSchema.h"

#include <QDir>
#include <algorithm>
#include <sqlite3.h>

namespace velmo::core {

namespace {

using Row = SQLiteConnection::Row;

// The latest time anything of the session in `sessions.id` was stored while it ran.
const char* lastStoredTime =
    "(SELECT MAX(at) FROM (\n"
    "    SELECT MAX(ended_at) AS at FROM transcript_segments WHERE session_id = sessions.id\n"
    "    UNION ALL SELECT MAX(created_at) FROM ai_messages WHERE session_id = sessions.id\n"
    "    UNION ALL SELECT at FROM session_heartbeats WHERE session_id = sessions.id))";

// `excluded` is the row the insert would have added, so a clash on `id` overwrites every other
// column, `created_at` included. The 18 placeholders are bound by position: a new column has to be
// added to the column list, the placeholders, the update list and the values in `saveSession` at
// the same place.
const QString saveSessionStatement = QStringLiteral(
    "INSERT INTO sessions (id, title, kind, company, role, background, briefing, extra_instructions,\n"
    "                      language, answer_length, answer_format, answer_tone, use_star, save_transcript,\n"
    "                      status, created_at, started_at, ended_at)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    title = excluded.title, kind = excluded.kind, company = excluded.company, role = excluded.role,\n"
    "    background = excluded.background, briefing = excluded.briefing,\n"
    "    extra_instructions = excluded.extra_instructions, language = excluded.language,\n"
    "    answer_length = excluded.answer_length, answer_format = excluded.answer_format,\n"
    "    answer_tone = excluded.answer_tone, use_star = excluded.use_star,\n"
    "    save_transcript = excluded.save_transcript, status = excluded.status,\n"
    "    created_at = excluded.created_at, started_at = excluded.started_at, ended_at = excluded.ended_at");

// An update on conflict keeps the existing row and its rowid, where a delete and insert would give
// it a new one; `segments` relies on the rowid to order equal start times. `session_id` isn't in
// the update list, so a segment stays with the session it was first saved under.
const QString saveSegmentStatement =
    QStringLiteral("INSERT INTO transcript_segments (id, session_id, speaker, text, started_at, ended_at)\n"
                   "VALUES (?, ?, ?, ?, ?, ?)\n"
                   "ON CONFLICT(id) DO UPDATE SET\n"
                   "    speaker = excluded.speaker, text = excluded.text,\n"
                   "    started_at = excluded.started_at, ended_at = excluded.ended_at");

// `session_id` and `created_at` are left out of the update, so saving an answer again as its text
// grows changes neither its session nor its place in `messages`.
const QString saveMessageStatement = QStringLiteral(
    "INSERT INTO ai_messages (id, session_id, kind, question, content, status, engine_name, error_text, "
    "created_at)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    kind = excluded.kind, question = excluded.question, content = excluded.content,\n"
    "    status = excluded.status, engine_name = excluded.engine_name, error_text = excluded.error_text");

// Saving again also replaces `updated_at`, which `backgrounds` sorts by, so an edited background
// given a newer time moves to the front of that list.
const QString saveBackgroundStatement =
    QStringLiteral("INSERT INTO saved_backgrounds (id, name, text, updated_at) VALUES (?, ?, ?, ?)\n"
                   "ON CONFLICT(id) DO UPDATE SET name = excluded.name, text = excluded.text, updated_at = "
                   "excluded.updated_at");

// Reading columns: a column is either missing or holds a value of some storage class.
const SQLValue* column(const Row& row, const char* name) {
    // The pointer refers to the value inside `row`, so it must not be kept longer than the row.
    // Null means that the result has no such column; a stored SQL NULL is still a value here.
    const auto found = row.constFind(QLatin1String(name));
    return found == row.constEnd() ? nullptr : &found.value();
}

// A missing column and a value without a text form both come out empty, so callers need only one
// test for a field they can't read.
std::optional<QString> text(const Row& row, const char* name) {
    const SQLValue* value = column(row, name);
    return value ? value->stringValue() : std::nullopt;
}

QString textOr(const Row& row, const char* name, const QString& fallback) {
    return text(row, name).value_or(fallback);
}

std::optional<double> date(const Row& row, const char* name) {
    const SQLValue* value = column(row, name);
    return value ? value->dateValue() : std::nullopt;
}

// Empty both for a missing text and for a text that `fromName` doesn't match to a case of `E`. The
// caller decides whether that drops the record or gets a default.
template <typename E> std::optional<E> enumeration(const Row& row, const char* name) {
    const auto stored = text(row, name);
    return stored ? fromName<E>(*stored) : std::nullopt;
}

// The session columns' positions in a result, found once per statement; -1 where a column is
// missing, which reads like a missing key of a named row.
struct SessionColumns {
    // Looks each column up by name, so a statement may select the columns in another order or
    // leave some out. The positions belong to the statement the row came from and must not be
    // reused for a different one.
    explicit SessionColumns(const SQLiteRow& row)
        : id(row.columnIndex(QLatin1String("id"))), title(row.columnIndex(QLatin1String("title"))),
          kind(row.columnIndex(QLatin1String("kind"))), company(row.columnIndex(QLatin1String("company"))),
          role(row.columnIndex(QLatin1String("role"))),
          background(row.columnIndex(QLatin1String("background"))),
          briefing(row.columnIndex(QLatin1String("briefing"))),
          extraInstructions(row.columnIndex(QLatin1String("extra_instructions"))),
          language(row.columnIndex(QLatin1String("language"))),
          answerLength(row.columnIndex(QLatin1String("answer_length"))),
          answerFormat(row.columnIndex(QLatin1String("answer_format"))),
          answerTone(row.columnIndex(QLatin1String("answer_tone"))),
          useSTAR(row.columnIndex(QLatin1String("use_star"))),
          saveTranscript(row.columnIndex(QLatin1String("save_transcript"))),
          status(row.columnIndex(QLatin1String("status"))),
          createdAt(row.columnIndex(QLatin1String("created_at"))),
          startedAt(row.columnIndex(QLatin1String("started_at"))),
          endedAt(row.columnIndex(QLatin1String("ended_at"))) {}

    // Members are initialised in this order, whatever the order of the constructor's list; the two
    // are kept the same.
    int id, title, kind, company, role, background, briefing, extraInstructions, language, answerLength,
        answerFormat, answerTone, useSTAR, saveTranscript, status, createdAt, startedAt, endedAt;
};

// Stops the -1 of a missing column before it reaches `row.value`, which the text, date and flag
// readers below depend on.
std::optional<SQLValue> field(const SQLiteRow& row, int column) {
    return column < 0 ? std::nullopt : std::optional<SQLValue>(row.value(column));
}

std::optional<QString> text(const SQLiteRow& row, int column) {
    const auto value = field(row, column);
    return value ? value->stringValue() : std::nullopt;
}

std::optional<double> date(const SQLiteRow& row, int column) {
    const auto value = field(row, column);
    return value ? value->dateValue() : std::nullopt;
}

// The fallback is used only when the column is missing from the result. A stored value, NULL
// included, goes through `boolValue` instead.
bool flagOr(const SQLiteRow& row, int column, bool fallback) {
    const auto value = field(row, column);
    return value ? value->boolValue() : fallback;
}

// Compared as bytes: the names are ASCII, so equal bytes are exactly equal texts.
template <typename E> std::optional<E> enumeration(const SQLiteRow& row, int column) {
    // Works on the column's bytes and so needs no `QString` for each field of each row. The search
    // goes through the cases in table order and ends at the first equal name; a name not in the
    // table gives an empty result.
    const auto stored = column < 0 ? std::nullopt : row.textBytes(column);
    if (!stored)
        return std::nullopt;
    for (const auto& entry : EnumTable<E>::cases) {
        if (*stored == entry.name)
            return entry.value;
    }
    return std::nullopt;
}

// Only the id, kind and creation time are required; without one of them the row gives no session.
// Other fields fall back to a default: an unknown stored `answer_tone` reads as `simple`, while an
// unknown `kind` loses the whole record.
std::optional<Session> sessionFrom(const SQLiteRow& row, const SessionColumns& columns) {
    const auto id = text(row, columns.id);
    const auto kind = enumeration<SessionKind>(row, columns.kind);
    const auto createdAt = date(row, columns.createdAt);
    if (!id || !kind || !createdAt)
        return std::nullopt;
    Session session;
    session.id = *id;
    session.title = text(row, columns.title).value_or(QString());
    session.kind = *kind;
    session.company = text(row, columns.company).value_or(QString());
    session.role = text(row, columns.role).value_or(QString());
    session.background = text(row, columns.background).value_or(QString());
    session.briefing = text(row, columns.briefing).value_or(QString());
    session.extraInstructions = text(row, columns.extraInstructions).value_or(QString());
    session.languageIdentifier = text(row, columns.language).value_or(QStringLiteral("en-US"));
    session.answerLength =
        enumeration<AnswerLength>(row, columns.answerLength).value_or(AnswerLength::balanced);
    session.answerFormat =
        enumeration<AnswerFormat>(row, columns.answerFormat).value_or(AnswerFormat::scriptAndBullets);
    session.answerTone = enumeration<AnswerTone>(row, columns.answerTone).value_or(AnswerTone::simple);
    session.useSTAR = flagOr(row, columns.useSTAR, false);
    // Defaults to true, unlike `useSTAR`, so a result without this column reads as a session whose
    // transcript is saved.
    session.saveTranscript = flagOr(row, columns.saveTranscript, true);
    session.status = enumeration<SessionStatus>(row, columns.status).value_or(SessionStatus::ready);
    session.createdAt = *createdAt;
    // The start and end stay optional: an empty value means that no time is stored, and no default
    // may hide that.
    session.startedAt = date(row, columns.startedAt);
    session.endedAt = date(row, columns.endedAt);
    return session;
}

// Sessions are read row by row into records, with no named copy of each row: the list is
// reloaded on the main thread after every change.
Expected<std::vector<Session>, SQLiteError>
readSessions(SQLiteConnection& connection, const QString& sql,
             const SQLiteConnection::Parameters& parameters = {}) {
    // A row that `sessionFrom` can't read is skipped, so the list may be shorter than the number
    // of rows. If stepping fails part of the way through, the sessions gathered so far are dropped
    // and only the error is returned.
    std::vector<Session> sessions;
    std::optional<SessionColumns> columns;
    auto stepped = connection.forEachRow(sql, parameters, [&](const SQLiteRow& row) {
        // The positions are looked up on the first row and reused for the others. With 200
        // sessions that is 18 lookups by name instead of 3600, and with no rows there are none.
        if (!columns)
            columns.emplace(row);
        if (auto session = sessionFrom(row, *columns))
            sessions.push_back(std::move(*session));
    });
    if (!stepped)
        return Unexpected{stepped.error()};
    return sessions;
}

// All six fields are required, as there is no sensible default for a segment's speaker, text or
// times. An empty text still counts as present.
std::optional<TranscriptSegment> segmentFrom(const Row& row) {
    const auto id = text(row, "id");
    const auto sessionID = text(row, "session_id");
    const auto speaker = enumeration<Speaker>(row, "speaker");
    const auto spoken = text(row, "text");
    const auto startedAt = date(row, "started_at");
    const auto endedAt = date(row, "ended_at");
    if (!id || !sessionID || !speaker || !spoken || !startedAt || !endedAt)
        return std::nullopt;
    return TranscriptSegment{*id, *sessionID, *speaker, *spoken, *startedAt, *endedAt};
}

// The id, session, kind, status and creation time are required. A missing question, content or
// engine name becomes an empty string, while `errorText` stays optional, so "no error text"
// remains distinct from an empty one.
std::optional<AIMessage> messageFrom(const Row& row) {
    const auto id = text(row, "id");
    const auto sessionID = text(row, "session_id");
    const auto kind = enumeration<AIMessageKind>(row, "kind");
    const auto status = enumeration<AIMessageStatus>(row, "status");
    const auto createdAt = date(row, "created_at");
    if (!id || !sessionID || !kind || !status || !createdAt)
        return std::nullopt;
    AIMessage message;
    message.id = *id;
    message.sessionID = *sessionID;
    message.kind = *kind;
    message.question = textOr(row, "question", QString());
    message.content = textOr(row, "content", QString());
    message.status = *status;
    message.engineName = textOr(row, "engine_name", QString());
    message.errorText = text(row, "error_text");
    message.createdAt = *createdAt;
    return message;
}

// All four columns are required; one missing value leaves the background out of the list.
std::optional<SavedBackground> backgroundFrom(const Row& row) {
    const auto id = text(row, "id");
    const auto name = text(row, "name");
    const auto body = text(row, "text");
    const auto updatedAt = date(row, "updated_at");
    if (!id || !name || !body || !updatedAt)
        return std::nullopt;
    return SavedBackground{*id, *name, *body, *updatedAt};
}

// Takes the query's outcome itself, so a caller can pass `query(...)` straight in and a failed
// query comes back as the same error. `Record` has to be named by the caller because it can't be
// deduced from the arguments.
template <typename Record, typename Reader>
Expected<std::vector<Record>, SQLiteError> readAll(Expected<std::vector<Row>, SQLiteError> rows,
                                                   Reader read) {
    if (!rows)
        return Unexpected{rows.error()};
    std::vector<Record> records;
    // The row count is an upper bound, since `read` may reject rows.
    records.reserve(rows->size());
    for (const Row& row : *rows) {
        if (auto record = read(row))
            records.push_back(std::move(*record));
    }
    return records;
}

} // namespace

Database::Database(std::unique_ptr<SQLiteConnection> connection) : connection_(std::move(connection)) {}

// Follows the rule for `XDG_DATA_HOME` that a relative path is ignored. With it set to `data` and
// `HOME` to `/home/user`, the result is `/home/user/.local/share`. `cleanPath` also drops a
// trailing slash, so joining with `/` later gives no doubled one. Empty when neither variable
// holds an absolute path.
std::optional<QString> Database::applicationSupportFolder() {
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        return QDir::cleanPath(dataHome);
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return std::nullopt;
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

Expected<std::shared_ptr<Database>, DatabaseOpenError> Database::openDefault() {
    const auto folder = applicationSupportFolder();
    // A missing home is reported as a file system error with its own wording, so callers handle it
    // like a folder that couldn't be made.
    if (!folder)
        return Unexpected{
            DatabaseOpenError{FileSystemError{QStringLiteral("find the data folder"), QStringLiteral("$HOME"),
                                              QStringLiteral("No home folder is set")}}};
    return openDefault(*folder);
}

Expected<std::shared_ptr<Database>, DatabaseOpenError>
Database::openDefault(const QString& applicationSupport) {
    // The outer folder comes first because the database's own folder is made inside it.
    if (auto created = DatabaseFiles::createFolder(applicationSupport); !created)
        return Unexpected{DatabaseOpenError{created.error()}};
    const QString folder = applicationSupport + QLatin1Char('/') + defaultDirectoryName;
    if (auto created = DatabaseFiles::createFolder(folder); !created)
        return Unexpected{DatabaseOpenError{created.error()}};
    const QString file = folder + QStringLiteral("/talkzaffo.sqlite");
    const QString former = applicationSupport + QStringLiteral("/Velmo/velmo.sqlite");
    // Has to run before `open`, so that the connection and the migration work on whatever this
    // step leaves at `file`. An error here ends the opening and `file` is not opened.
    if (auto copied = DatabaseFiles::copyFormerDatabase(former, file); !copied)
        return Unexpected{DatabaseOpenError{copied.error()}};
    // `open` reports a plain `SQLiteError`; it is wrapped below so that callers of `openDefault`
    // get one error type for folder, copy and database failures.
    auto database = open(file);
    if (!database)
        return Unexpected{DatabaseOpenError{database.error()}};
    return std::move(*database);
}

// Opens the given path without creating folders or looking for a former database; those belong to
// `openDefault`.
Expected<std::shared_ptr<Database>, SQLiteError> Database::open(const QString& path) {
    // `:memory:` and the empty name are special to SQLite and stand for databases without a named
    // file, so no file is prepared for them. For a real path this comes before the connection,
    // which then finds the file already there.
    if (!path.isEmpty() && path != QLatin1String(":memory:"))
        DatabaseFiles::createPrivateFile(path);
    auto connection = SQLiteConnection::open(path);
    if (!connection)
        return Unexpected{connection.error()};
    return withSchema(std::move(*connection), path);
}

Expected<std::shared_ptr<Database>, SQLiteError> Database::inMemory() {
    auto connection = SQLiteConnection::open(QStringLiteral(":memory:"));
    if (!connection)
        return Unexpected{connection.error()};
    return withSchema(std::move(*connection), QStringLiteral(":memory:"));
}

// Shared last step of `open` and `inMemory`. Migration comes before the check, because the check
// judges the schema that migration leaves behind. If either fails, the local pointer is the sole
// owner, so the `Database` and its connection are released on return. `path` is used only for the
// check.
Expected<std::shared_ptr<Database>, SQLiteError>
Database::withSchema(std::unique_ptr<SQLiteConnection> connection, const QString& path) {
    std::shared_ptr<Database> database(new Database(std::move(connection)));
    if (auto migrated = DatabaseSchema::migrate(*database->connection_); !migrated)
        return Unexpected{migrated.error()};
    if (auto checked = DatabaseSchema::check(*database->connection_, path); !checked)
        return Unexpected{checked.error()};
    return database;
}

// Sorted by start time, or by creation time for a session that hasn't started, newest first. A
// session created at 100 and started at 500 comes before one created at 300 and never started.
// Equal times are settled by `created_at`.
Expected<std::vector<Session>, SQLiteError> Database::sessions() {
    return readSessions(*connection_, QStringLiteral("SELECT * FROM sessions ORDER BY COALESCE(started_at, "
                                                     "created_at) DESC, created_at DESC"));
}

namespace {

// Leaves out `background`, `briefing` and `extra_instructions`, the free texts that a list can do
// without, and keeps the order used by `sessions`.
const QString sessionListStatement =
    QStringLiteral("SELECT id, title, kind, company, role, language, answer_length, answer_format, "
                   "answer_tone, use_star, save_transcript, status, created_at, started_at, ended_at "
                   "FROM sessions ORDER BY COALESCE(started_at, created_at) DESC, created_at DESC");

} // namespace

// The three columns not selected get position -1, so those fields are empty strings in the result
// whatever is stored. Such a record must not go to `saveSession`, which would write the empty
// strings over the stored texts; load the full one with `session` first.
Expected<std::vector<Session>, SQLiteError> Database::sessionList() {
    return readSessions(*connection_, sessionListStatement);
}

// The limit applies to rows after sorting, so the newest sessions are kept. 0 gives an empty list,
// and SQLite takes a negative limit as no limit. Rows that can't be read count towards it too: a
// limit of 5 with one such row gives 4 sessions.
Expected<std::vector<Session>, SQLiteError> Database::sessionList(int limit) {
    return readSessions(*connection_, sessionListStatement + QStringLiteral(" LIMIT ?"),
                        {SQLValue::integer(limit)});
}

// Counts rows without reading them as records, so the number can be higher than the size of
// `sessions` when some rows are skipped there.
Expected<std::int64_t, SQLiteError> Database::sessionCount() {
    std::int64_t count = 0;
    auto stepped =
        connection_->forEachRow(QStringLiteral("SELECT COUNT(*) FROM sessions"), {},
                                [&](const SQLiteRow& row) { count = row.value(0).intValue().value_or(0); });
    if (!stepped)
        return Unexpected{stepped.error()};
    return count;
}

// There are three outcomes: an error when the query fails, an empty optional when there is no such
// session or its row can't be read, and otherwise the session with all its columns.
Expected<std::optional<Session>, SQLiteError> Database::session(const QString& id) {
    std::optional<Session> found;
    bool first = true;
    auto stepped = connection_->forEachRow(QStringLiteral("SELECT * FROM sessions WHERE id = ?"),
                                           {SQLValue::text(id)}, [&](const SQLiteRow& row) {
                                               // The flag is separate from `found` because `found`
                                               // also stays empty when the first row is unreadable,
                                               // and a later row must not take its place.
                                               if (first)
                                                   found = sessionFrom(row, SessionColumns(row));
                                               first = false;
                                           });
    if (!stepped)
        return Unexpected{stepped.error()};
    return found;
}

// The values follow the column order of `saveSessionStatement`. Enumerations are stored by name
// rather than number, so reordering the cases in code leaves stored rows readable, while renaming
// one makes old rows fall back to a default or, for `kind`, be skipped.
Expected<void, SQLiteError> Database::saveSession(const Session& session) {
    return connection_->execute(saveSessionStatement, {
                                                          SQLValue::text(session.id),
                                                          SQLValue::text(session.title),
                                                          SQLValue::text(name(session.kind)),
                                                          SQLValue::text(session.company),
                                                          SQLValue::text(session.role),
                                                          SQLValue::text(session.background),
                                                          SQLValue::text(session.briefing),
                                                          SQLValue::text(session.extraInstructions),
                                                          SQLValue::text(session.languageIdentifier),
                                                          SQLValue::text(name(session.answerLength)),
                                                          SQLValue::text(name(session.answerFormat)),
                                                          SQLValue::text(name(session.answerTone)),
                                                          SQLValue::boolean(session.useSTAR),
                                                          SQLValue::boolean(session.saveTranscript),
                                                          SQLValue::text(name(session.status)),
                                                          SQLValue::date(session.createdAt),
                                                          SQLValue::optionalDate(session.startedAt),
                                                          SQLValue::optionalDate(session.endedAt),
                                                      });
}

// An id that matches no row is not an error: the statement runs and changes nothing.
Expected<void, SQLiteError> Database::deleteSession(const QString& id) {
    return connection_->execute(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {SQLValue::text(id)});
}

// Ends each session still marked `live`. The end is the stored `ended_at` if there is one, else
// the latest stored time, else `now`. With a last segment at 1000, a heartbeat at 1030 and `now`
// at 9000, the session ends at 1030. SQL's `MAX` skips NULL, so a kind of record with no rows
// doesn't matter, and `now` is used only if all three have none.
Expected<std::int64_t, SQLiteError> Database::closeInterruptedSessions(double now) {
    // The answers must be updated first: their statement finds its sessions by `status = 'live'`,
    // and after the second update no session matches. Both run in one transaction because a second
    // call couldn't find the answers of sessions already ended.
    return connection_->transaction([&]() -> Expected<std::int64_t, SQLiteError> {
        // An answer that was streaming keeps its text and says it was cut short.
        auto answers = connection_->execute(
            QStringLiteral(
                "UPDATE ai_messages SET status = 'failed', error_text = ? WHERE status = 'streaming' "
                "AND session_id IN (SELECT id FROM sessions WHERE status = 'live')"),
            {SQLValue::text(interruptedAnswerText)});
        if (!answers)
            return Unexpected{answers.error()};
        // The next start is often much later than the crash: the session ends where its stored
        // records do.
        auto updated = connection_->execute(
            QStringLiteral("UPDATE sessions SET status = 'ended', ended_at = COALESCE(ended_at, %1, ?) "
                           "WHERE status = 'live'")
                .arg(QLatin1String(lastStoredTime)),
            {SQLValue::date(now)});
        if (!updated)
            return Unexpected{updated.error()};
        // Counts the rows of the latest statement, here the sessions and not the answers. Another
        // write placed between that update and this line would change the returned number.
        return connection_->changes();
    });
}

// Keeps one row for each session, and a later call overwrites its time. `closeInterruptedSessions`
// reads it, so a session that was silent for a while still ends near the time it was last known to
// run.
Expected<void, SQLiteError> Database::saveHeartbeat(const QString& sessionID, double at) {
    return connection_->execute(
        QStringLiteral("INSERT INTO session_heartbeats (session_id, at) VALUES (?, ?)\n"
                       "ON CONFLICT(session_id) DO UPDATE SET at = excluded.at"),
        {SQLValue::text(sessionID), SQLValue::date(at)});
}

// In order of speech. Segments with the same start keep the order in which they were first stored,
// through the rowid. A session without segments and an unknown id both give an empty list.
Expected<std::vector<TranscriptSegment>, SQLiteError> Database::segments(const QString& sessionID) {
    return readAll<TranscriptSegment>(
        connection_->query(
            QStringLiteral(
                "SELECT * FROM transcript_segments WHERE session_id = ? ORDER BY started_at ASC, rowid ASC"),
            {SQLValue::text(sessionID)}),
        segmentFrom);
}

// Saving a known id replaces the speaker, text and times in place, so a revised text doesn't add a
// second segment.
Expected<void, SQLiteError> Database::saveSegment(const TranscriptSegment& segment) {
    return connection_->execute(saveSegmentStatement, {
                                                          SQLValue::text(segment.id),
                                                          SQLValue::text(segment.sessionID),
                                                          SQLValue::text(name(segment.speaker)),
                                                          SQLValue::text(segment.text),
                                                          SQLValue::date(segment.startedAt),
                                                          SQLValue::date(segment.endedAt),
                                                      });
}

// Removes only the transcript; the session's row and its messages are not touched by this
// statement.
Expected<void, SQLiteError> Database::deleteSegments(const QString& sessionID) {
    return connection_->execute(QStringLiteral("DELETE FROM transcript_segments WHERE session_id = ?"),
                                {SQLValue::text(sessionID)});
}

// Oldest first, with the rowid settling equal times by the order of first storage.
Expected<std::vector<AIMessage>, SQLiteError> Database::messages(const QString& sessionID) {
    return readAll<AIMessage>(
        connection_->query(
            QStringLiteral(
                "SELECT * FROM ai_messages WHERE session_id = ? ORDER BY created_at ASC, rowid ASC"),
            {SQLValue::text(sessionID)}),
        messageFrom);
}

// The values follow the column order of `saveMessageStatement`. An empty `errorText` is bound
// through `optionalText`, so a message saved first with an error and later without one has the old
// error text replaced.
Expected<void, SQLiteError> Database::saveMessage(const AIMessage& message) {
    return connection_->execute(saveMessageStatement, {
                                                          SQLValue::text(message.id),
                                                          SQLValue::text(message.sessionID),
                                                          SQLValue::text(name(message.kind)),
                                                          SQLValue::text(message.question),
                                                          SQLValue::text(message.content),
                                                          SQLValue::text(name(message.status)),
                                                          SQLValue::text(message.engineName),
                                                          SQLValue::optionalText(message.errorText),
                                                          SQLValue::date(message.createdAt),
                                                      });
}

Expected<void, SQLiteError> Database::deleteMessage(const QString& id) {
    return connection_->execute(QStringLiteral("DELETE FROM ai_messages WHERE id = ?"), {SQLValue::text(id)});
}

// Clears all answers of one session, whatever their status, while `deleteMessage` removes a single
// one by its own id.
Expected<void, SQLiteError> Database::deleteMessages(const QString& sessionID) {
    return connection_->execute(QStringLiteral("DELETE FROM ai_messages WHERE session_id = ?"),
                                {SQLValue::text(sessionID)});
}

Expected<std::vector<SavedBackground>, SQLiteError> Database::backgrounds() {
    return readAll<SavedBackground>(
        connection_->query(QStringLiteral("SELECT * FROM saved_backgrounds ORDER BY updated_at DESC")),
        backgroundFrom);
}

// Takes `updatedAt` as given and doesn't set the time itself, so the caller has to renew it for an
// edit to count as recent.
Expected<void, SQLiteError> Database::saveBackground(const SavedBackground& background) {
    return connection_->execute(saveBackgroundStatement, {
                                                             SQLValue::text(background.id),
                                                             SQLValue::text(background.name),
                                                             SQLValue::text(background.text),
                                                             SQLValue::date(background.updatedAt),
                                                         });
}

Expected<void, SQLiteError> Database::deleteBackground(const QString& id) {
    return connection_->execute(QStringLiteral("DELETE FROM saved_backgrounds WHERE id = ?"),
                                {SQLValue::text(id)});
}

// Works in three steps that can't be swapped: the deletes commit, `VACUUM` rebuilds the file, and
// the checkpoint then empties the journal that the rebuild wrote to. SQLite refuses `VACUUM`
// inside a transaction, which is why it stands after the block. An error from the last two steps
// means that the rows are already deleted but the clean-up didn't finish.
Expected<void, SQLiteError> Database::eraseAll() {
    auto erased = connection_->transaction([this]() -> Expected<void, SQLiteError> {
        for (const char* table : {"ai_messages", "transcript_segments", "sessions", "saved_backgrounds"}) {
            // The first failed delete is returned from the block as its error, and the remaining
            // tables are not tried.
            if (auto done = connection_->execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
                !done)
                return done;
        }
        return {};
    });
    if (!erased)
        return erased;
    // Deleted rows stay in free pages and in the journal until the file is rebuilt and the
    // journal's frames are written back and truncated.
    if (auto vacuumed = connection_->execute(QStringLiteral("VACUUM")); !vacuumed)
        return vacuumed;
    const QString checkpoint = QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
    auto checkpointed = connection_->query(checkpoint);
    if (!checkpointed)
        return Unexpected{checkpointed.error()};
    // A checkpoint blocked by another connection doesn't fail as a statement; it returns a row
    // whose `busy` column is 1. That is turned into `SQLITE_BUSY` here, as the caller would
    // otherwise take a journal that still holds old frames for a finished erase.
    if (!checkpointed->empty() &&
        checkpointed->front().value(QStringLiteral("busy"), SQLValue::null()).boolValue())
        return Unexpected{SQLiteError{SQLITE_BUSY, QStringLiteral("database is locked"), checkpoint}};
    return {};
}

} // namespace velmo::core
