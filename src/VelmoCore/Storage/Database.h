#pragma once

#include "Models/AIMessage.h"
#include "Models/SavedBackground.h"
#include "Models/Session.h"
#include "Models/TranscriptSegment.h"
#include "Runtime/Expected.h"
#include "Storage/DatabaseOpenError.h"
#include "Storage/SQLiteConnection.h"
#include "Storage/SQLiteError.h"

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::core {

// The store of sessions, transcript segments, answer-engine messages and saved backgrounds.
// Every operation is one statement, or one transaction, on the single connection, whose lock is
// the only one: any thread may call, and the application calls from the main thread. Rows that
// cannot be read as records are left out of lists, never reported as errors.
class Database {
public:
    static constexpr QLatin1String defaultDirectoryName{"TalkZaffo"};
    // Version 2 added the index the session list is read from, version 3 the index of live
    // sessions, their heartbeats and the index of streaming answers. A file of an earlier version
    // is upgraded when opened, one of a later version used as it stands.
    static constexpr std::int64_t currentSchemaVersion = 3;
    // The error text of an answer that was streaming when its session was interrupted.
    static constexpr QLatin1String interruptedAnswerText{"The answer was interrupted before it finished."};

    // The per-user data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share;
    // absent when no home folder is known.
    static std::optional<QString> applicationSupportFolder();

    // Opens "talkzaffo.sqlite" in the "TalkZaffo" folder of the data folder, first copying
    // "Velmo/velmo.sqlite" there when the new file does not exist yet. Folders are created 0700,
    // the database file 0600.
    static Expected<std::shared_ptr<Database>, DatabaseOpenError> openDefault();
    static Expected<std::shared_ptr<Database>, DatabaseOpenError>
    openDefault(const QString& applicationSupport);

    // Opens the file at path (a new file is created 0600) and brings its schema up to date. A file
    // of a version this program knows that lacks a table or column of its schema is damaged:
    // opening fails with SQLITE_CORRUPT.
    static Expected<std::shared_ptr<Database>, SQLiteError> open(const QString& path);
    // A new, private database in memory, with the schema.
    static Expected<std::shared_ptr<Database>, SQLiteError> inMemory();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    SQLiteConnection& connection() { return *connection_; }

    // Most recently started (or, never started, created) first; ties newest created first.
    Expected<std::vector<Session>, SQLiteError> sessions();
    // In the same order, without the long texts (background, briefing, extra instructions, left
    // empty): a list to show, read in a fraction of the time.
    Expected<std::vector<Session>, SQLiteError> sessionList();
    // The first `limit` sessions of sessionList().
    Expected<std::vector<Session>, SQLiteError> sessionList(int limit);
    Expected<std::int64_t, SQLiteError> sessionCount();
    Expected<std::optional<Session>, SQLiteError> session(const QString& id);
    Expected<void, SQLiteError> saveSession(const Session& session);
    // Its segments and messages go with it.
    Expected<void, SQLiteError> deleteSession(const QString& id);
    // Marks live sessions ended and returns how many were live. A session keeps an end time it had;
    // the others end at the latest time stored for them (their last segment's end, their last
    // answer's creation, their heartbeat), or at now when nothing was. Their answers still
    // streaming fail with interruptedAnswerText and keep their text. Call once at start-up, before
    // any other writer.
    Expected<std::int64_t, SQLiteError> closeInterruptedSessions(double now);
    // The live session `sessionID` was still running at `at`.
    Expected<void, SQLiteError> saveHeartbeat(const QString& sessionID, double at);

    // By start time, then insertion order.
    Expected<std::vector<TranscriptSegment>, SQLiteError> segments(const QString& sessionID);
    // An existing id keeps its session.
    Expected<void, SQLiteError> saveSegment(const TranscriptSegment& segment);
    Expected<void, SQLiteError> deleteSegments(const QString& sessionID);

    // By creation time, then insertion order.
    Expected<std::vector<AIMessage>, SQLiteError> messages(const QString& sessionID);
    // An existing id keeps its session and creation time.
    Expected<void, SQLiteError> saveMessage(const AIMessage& message);
    Expected<void, SQLiteError> deleteMessage(const QString& id);
    Expected<void, SQLiteError> deleteMessages(const QString& sessionID);

    // Most recently updated first.
    Expected<std::vector<SavedBackground>, SQLiteError> backgrounds();
    Expected<void, SQLiteError> saveBackground(const SavedBackground& background);
    Expected<void, SQLiteError> deleteBackground(const QString& id);

    // Deletes every row of the four tables (heartbeats go with their sessions) in one transaction,
    // then rewrites the file and empties the journal so that no erased text stays readable on disk.
    Expected<void, SQLiteError> eraseAll();

private:
    explicit Database(std::unique_ptr<SQLiteConnection> connection);

    static Expected<std::shared_ptr<Database>, SQLiteError>
    withSchema(std::unique_ptr<SQLiteConnection> connection, const QString& path);

    std::unique_ptr<SQLiteConnection> connection_;
};

} // namespace velmo::core
