/*
 * Pins down how Database stores, orders, updates, deletes and repairs its records. Most tests use
 * the fixture's fresh in-memory database; those about schema, versions or leftover bytes open a
 * file in a temporary folder. Records come from the make helpers, go in through the save methods,
 * and are read back through valueOrFail and compared whole or by their ids. Rows that the typed
 * methods would not write are inserted with raw SQL. Segments and messages need their session
 * stored first, as the foreign key refuses them otherwise.
 */
#include "Storage/Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace velmo::core;

namespace {

Session makeSession(const QString& id, double createdAt, std::optional<double> startedAt = std::nullopt) {
    Session session{};
    session.id = id;
    session.title = QStringLiteral("Title ") + id;
    session.kind = SessionKind::interview;
    session.company = QStringLiteral("Acme");
    session.role = QStringLiteral("Engineer");
    // Accented letters and a symbol outside Latin-1 show whether the text encoding survives
    // storage.
    session.background = QStringLiteral("Résumé ✓");
    session.briefing = QStringLiteral("Job description");
    session.extraInstructions = QStringLiteral("Be brief");
    session.languageIdentifier = QStringLiteral("de-DE");
    session.answerLength = AnswerLength::detailed;
    session.answerFormat = AnswerFormat::bullets;
    session.answerTone = AnswerTone::formal;
    session.useSTAR = true;
    session.saveTranscript = false;
    session.status = SessionStatus::ended;
    session.createdAt = createdAt;
    session.startedAt = startedAt;
    session.endedAt = startedAt ? std::optional(*startedAt + 60.25) : std::nullopt;
    return session;
}

// The end is 1.5 after the start, which the interrupted-session cases subtract again to reach an
// exact end time. The values are positional, so they must follow the member order of
// TranscriptSegment.
TranscriptSegment makeSegment(const QString& id, const QString& sessionID, double startedAt) {
    return TranscriptSegment{id,        sessionID,      Speaker::them, QStringLiteral("said ") + id,
                             startedAt, startedAt + 1.5};
}

// errorText is not set here, so it stays nullopt, which reads back differently from an empty error
// text.
AIMessage makeMessage(const QString& id, const QString& sessionID, double createdAt) {
    AIMessage message{};
    message.id = id;
    message.sessionID = sessionID;
    message.kind = AIMessageKind::answer;
    message.question = QStringLiteral("Why us?");
    message.content = QStringLiteral("**Because**");
    message.status = AIMessageStatus::complete;
    message.engineName = QStringLiteral("Model server");
    message.createdAt = createdAt;
    return message;
}

// On an error this records a failure, prints the description and returns an empty T, so the test
// runs on. Callers that index the result or call front() therefore depend on it having rows. T
// must be default-constructible.
template <typename T> T valueOrFail(Expected<T, SQLiteError> result) {
    EXPECT_TRUE(result.hasValue()) << (result ? "" : result.error().description().toStdString());
    return result ? std::move(*result) : T{};
}

// Keeps the order of the records, so comparing ids checks both which rows came back and how they
// were sorted.
template <typename Record> std::vector<QString> ids(const std::vector<Record>& records) {
    std::vector<QString> result;
    for (const auto& record : records)
        result.push_back(record.id);
    return result;
}

class DatabaseTest : public testing::Test {
protected:
    // GoogleTest runs this before each test and skips the test body after a fatal failure here, so
    // tests can use database without a null check.
    void SetUp() override {
        auto opened = Database::inMemory();
        ASSERT_TRUE(opened.hasValue());
        database = *opened;
    }

    // Writes a row as another program or an older version might have left it.
    void raw(const QString& sql) {
        auto done = database->connection().execute(sql);
        // A failure ends only this helper; the test goes on without the row, already marked as
        // failed.
        ASSERT_TRUE(done.hasValue()) << done.error().description().toStdString();
    }

    std::shared_ptr<Database> database;
};

} // namespace

TEST_F(DatabaseTest, TheCurrentSchemaHasItsTablesAndIndexesAndIsCreatedOnce) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("db.sqlite"));
    // The sql column holds each full CREATE statement, so comparing rows also catches changed
    // columns. Names starting with sqlite_ are SQLite's own, such as automatic indexes, and ORDER
    // BY fixes the sequence for the list below.
    const QString schemaQuery =
        QStringLiteral("SELECT type, name, sql FROM sqlite_schema WHERE name NOT LIKE "
                       "'sqlite_%' ORDER BY name");
    std::vector<SQLiteConnection::Row> schema;
    {
        auto opened = Database::open(path);
        ASSERT_TRUE(opened.hasValue());
        // Written as a number, so raising the schema version makes this test fail until the number
        // and the list below are looked at.
        EXPECT_EQ((*opened)->connection().userVersion(), 3);
        schema = valueOrFail((*opened)->connection().query(schemaQuery));
        std::vector<QString> names;
        for (const auto& row : schema)
            names.push_back(*row.value(QStringLiteral("name"), SQLValue::null()).stringValue());
        EXPECT_EQ(names, (std::vector<QString>{"ai_messages", "idx_messages_session",
                                               "idx_messages_streaming", "idx_segments_session",
                                               "idx_sessions_list", "idx_sessions_live", "saved_backgrounds",
                                               "session_heartbeats", "sessions", "transcript_segments"}));
        // This row shows on reopening that the tables were kept and not created anew.
        ASSERT_TRUE((*opened)->saveSession(makeSession(QStringLiteral("kept"), 1)));
    }
    auto reopened = Database::open(path);
    ASSERT_TRUE(reopened.hasValue());
    EXPECT_EQ(valueOrFail((*reopened)->connection().query(schemaQuery)), schema);
    EXPECT_EQ(ids(valueOrFail((*reopened)->sessions())), std::vector<QString>{"kept"});
}

TEST_F(DatabaseTest, ALaterSchemaVersionIsUsedUnchanged) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("later.sqlite"));
    {
        // Opened through SQLiteConnection and not Database, so the file gets no sessions table or
        // other current schema.
        auto connection = SQLiteConnection::open(path);
        ASSERT_TRUE(connection.hasValue());
        ASSERT_TRUE((*connection)->execute(QStringLiteral("CREATE TABLE future (x)")));
        (*connection)->setUserVersion(Database::currentSchemaVersion + 1);
    }
    auto opened = Database::open(path);
    ASSERT_TRUE(opened.hasValue());
    EXPECT_EQ((*opened)->connection().userVersion(), Database::currentSchemaVersion + 1);
    auto tables =
        valueOrFail((*opened)->connection().query(QStringLiteral("SELECT name FROM sqlite_schema")));
    // Only the table made above exists: opening a later version adds nothing to it.
    ASSERT_EQ(tables.size(), 1u);
    // Without a sessions table the query is an error, not an empty list.
    EXPECT_FALSE((*opened)->sessions().hasValue());
}

TEST_F(DatabaseTest, SessionsRoundTripAndASecondSaveReplacesEveryColumn) {
    // Both times are sums of powers of two that a double holds exactly, so equality after the
    // round trip is a fair check.
    Session session = makeSession(QStringLiteral("s1"), 1700000000.125, 1700000100.5);
    ASSERT_TRUE(database->saveSession(session));
    EXPECT_EQ(valueOrFail(database->session(QStringLiteral("s1"))), session);

    // Starts from an empty Session, so title, company, the long texts and both times must
    // overwrite the values of the first save. An update that skipped unset fields would leave
    // "Title s1" behind.
    Session changed{};
    changed.id = session.id;
    changed.kind = SessionKind::general;
    changed.languageIdentifier = QStringLiteral("en-GB");
    changed.answerLength = AnswerLength::brief;
    changed.answerFormat = AnswerFormat::script;
    changed.answerTone = AnswerTone::casual;
    changed.saveTranscript = true;
    changed.status = SessionStatus::live;
    changed.createdAt = 5;
    ASSERT_TRUE(database->saveSession(changed));
    EXPECT_EQ(valueOrFail(database->session(QStringLiteral("s1"))), changed);
    // One row in the list shows that the second save updated the first and added none.
    EXPECT_EQ(valueOrFail(database->sessions()), std::vector<Session>{changed});
    // An unknown id is a successful result that holds nothing, not an error.
    EXPECT_EQ(valueOrFail(database->session(QStringLiteral("missing"))), std::nullopt);
}

// Model text can carry U+0000: every text column keeps what follows it.
TEST_F(DatabaseTest, TextAfterANulSurvivesEveryTextColumn) {
    // Code that stops at the first NUL would keep only "before". The field name comes after it, so
    // cut texts and swapped columns both show: the title becomes "before", NUL, "after title".
    const auto withNul = [](const char* field) {
        return QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after ") + QLatin1String(field);
    };
    Session session = makeSession(withNul("session"), 1, 2);
    session.title = withNul("title");
    session.company = withNul("company");
    session.role = withNul("role");
    session.background = withNul("background");
    session.briefing = withNul("briefing");
    session.extraInstructions = withNul("instructions");
    session.languageIdentifier = withNul("language");
    ASSERT_TRUE(database->saveSession(session));
    EXPECT_EQ(valueOrFail(database->sessions()), std::vector<Session>{session});

    // The session id contains a NUL as well, so the foreign key and the lookup by session must
    // both use its full length.
    const TranscriptSegment segment{withNul("segment"), session.id, Speaker::me, withNul("text"), 3, 4};
    ASSERT_TRUE(database->saveSegment(segment));
    EXPECT_EQ(valueOrFail(database->segments(session.id)), std::vector<TranscriptSegment>{segment});

    AIMessage message = makeMessage(withNul("message"), session.id, 5);
    message.question = withNul("question");
    message.content = withNul("content");
    message.engineName = withNul("engine");
    message.errorText = withNul("error");
    ASSERT_TRUE(database->saveMessage(message));
    EXPECT_EQ(valueOrFail(database->messages(session.id)), std::vector<AIMessage>{message});

    // Aggregate order is id, name, text, then the time.
    const SavedBackground background{withNul("background"), withNul("name"), withNul("text"), 6};
    ASSERT_TRUE(database->saveBackground(background));
    EXPECT_EQ(valueOrFail(database->backgrounds()), std::vector<SavedBackground>{background});
}

TEST_F(DatabaseTest, SessionsAreOrderedByStartOrCreationNewestFirst) {
    // The sort key is the start, or the creation time when there is no start. In days the keys are
    // 9, 10, 8, 5 and 5 in the order saved, so the session created a week ago but started on day
    // 10 comes first.
    const double day = 86400;
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("created-yesterday"), 10 * day - day)));
    ASSERT_TRUE(database->saveSession(
        makeSession(QStringLiteral("last-week-started-now"), 10 * day - 7 * day, 10 * day)));
    ASSERT_TRUE(
        database->saveSession(makeSession(QStringLiteral("created-two-days-ago"), 10 * day - 2 * day)));
    // Same start time: the later-created comes first.
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("tie-older"), 1 * day, 5 * day)));
    // Saved after tie-older, with creation on day 2 against day 1, which decides between the equal
    // starts.
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("tie-newer"), 2 * day, 5 * day)));
    EXPECT_EQ(ids(valueOrFail(database->sessions())),
              (std::vector<QString>{"last-week-started-now", "created-yesterday", "created-two-days-ago",
                                    "tie-newer", "tie-older"}));
}

TEST_F(DatabaseTest, TheSessionListIsTheSessionsWithoutTheirLongTexts) {
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("a"), 100, 300)));
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("b"), 200)));
    // Derived from sessions(), so the list must agree with it in order and in the remaining
    // fields. makeSession fills all three long texts, so leaving them out makes a visible
    // difference.
    auto expected = valueOrFail(database->sessions());
    for (auto& session : expected) {
        session.background.clear();
        session.briefing.clear();
        session.extraInstructions.clear();
    }
    EXPECT_EQ(valueOrFail(database->sessionList()), expected);
}

TEST_F(DatabaseTest, SessionRowsWithoutTheirRequiredColumnsAreLeftOutAndOthersDefault) {
    // Three rows that each break one required column: an unknown kind, a creation time that is
    // text, and an id that is a blob. Each is skipped on reading without making the whole query
    // fail.
    raw(QStringLiteral("INSERT INTO sessions (id, kind, created_at) VALUES ('bad-kind', 'party', 1)"));
    raw(QStringLiteral(
        "INSERT INTO sessions (id, kind, created_at) VALUES ('text-date', 'meeting', 'yesterday')"));
    raw(QStringLiteral("INSERT INTO sessions (id, kind, created_at) VALUES (X'00', 'meeting', 1)"));
    // Gives the optional columns unusable values. X'41' and X'656E' are the bytes of "A" and "en",
    // but as blobs they do not count as text, and 'Brief' fails to match because of its capital
    // letter.
    raw(QStringLiteral(
        "INSERT INTO sessions (id, kind, title, company, language, answer_length, answer_format, "
        "answer_tone, use_star, save_transcript, status, created_at, started_at, ended_at) VALUES "
        "('odd', 'sales', X'41', 7, X'656E', 'Brief', 'prose', 'loud', 'yes', 'no', 'paused', 3, "
        "'soon', 4)"));
    raw(QStringLiteral(
        "INSERT INTO sessions (id, kind, created_at, use_star, save_transcript) VALUES ('real-flags', "
        "'general', 2, 0.5, 2.5)"));

    // The lookup by id applies the same rule as the list: an unreadable row counts as absent and
    // is not an error.
    EXPECT_EQ(valueOrFail(database->session(QStringLiteral("bad-kind"))), std::nullopt);
    EXPECT_EQ(valueOrFail(database->session(QStringLiteral("text-date"))), std::nullopt);
    const auto sessions = valueOrFail(database->sessions());
    // Fatal on a mismatch, because the checks below index into the list.
    ASSERT_EQ(ids(sessions), (std::vector<QString>{"odd", "real-flags"}));

    const Session& odd = sessions[0];
    EXPECT_EQ(odd.kind, SessionKind::sales);
    EXPECT_EQ(odd.title, QString());
    EXPECT_EQ(odd.company, QStringLiteral("7")); // the column's text affinity stored it as text
    EXPECT_EQ(odd.languageIdentifier, QStringLiteral("en-US"));
    EXPECT_EQ(odd.answerLength, AnswerLength::balanced);
    EXPECT_EQ(odd.answerFormat, AnswerFormat::scriptAndBullets);
    EXPECT_EQ(odd.answerTone, AnswerTone::simple);
    EXPECT_FALSE(odd.useSTAR);
    // Text in a flag column reads as false, even here, where a column missing from the table would
    // give true.
    EXPECT_FALSE(odd.saveTranscript);
    EXPECT_EQ(odd.status, SessionStatus::ready);
    EXPECT_EQ(odd.createdAt, 3.0);
    EXPECT_EQ(odd.startedAt, std::nullopt);
    // The end time is kept although started_at was unreadable: each optional column is judged by
    // itself.
    EXPECT_EQ(odd.endedAt, 4.0);

    // The stored values are 0.5 and 2.5, so a flag is not simply true when it differs from zero.
    EXPECT_FALSE(sessions[1].useSTAR);
    EXPECT_TRUE(sessions[1].saveTranscript);
}

TEST_F(DatabaseTest, SessionsOfATableWithoutSomeColumnsReadThoseColumnsAsTheirDefaults) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("narrow.sqlite"));
    {
        auto connection = SQLiteConnection::open(path);
        ASSERT_TRUE(connection.hasValue());
        // The columns have no types, are in an unusual order and are fewer than usual, so values
        // must be found by column name and not by position.
        ASSERT_TRUE((*connection)
                        ->execute(QStringLiteral(
                            "CREATE TABLE sessions (created_at, kind, id, started_at, use_star)")));
        ASSERT_TRUE(
            (*connection)
                ->execute(QStringLiteral("INSERT INTO sessions VALUES (1, 'meeting', 'old', NULL, 1), "
                                         "(2, 'interview', 'new', 5, NULL)")));
        (*connection)->setUserVersion(Database::currentSchemaVersion + 1);
    }
    // The version above the current one matters: a file of the current version that lacks columns
    // is refused as damaged, as the reliability tests show.
    auto opened = Database::open(path);
    ASSERT_TRUE(opened.hasValue());
    const auto sessions = valueOrFail((*opened)->sessions());
    // "new" has its start, 5, as the key and "old" falls back on its creation time, 1.
    ASSERT_EQ(ids(sessions), (std::vector<QString>{"new", "old"}));
    for (const Session& session : sessions) {
        EXPECT_EQ(session.title, QString());
        EXPECT_EQ(session.languageIdentifier, QStringLiteral("en-US"));
        EXPECT_EQ(session.answerLength, AnswerLength::balanced);
        EXPECT_EQ(session.status, SessionStatus::ready);
        EXPECT_TRUE(session.saveTranscript); // missing: its default, unlike a stored NULL
        EXPECT_EQ(session.endedAt, std::nullopt);
    }
    EXPECT_EQ(sessions[0].kind, SessionKind::interview);
    EXPECT_EQ(sessions[0].startedAt, 5.0);
    EXPECT_FALSE(sessions[0].useSTAR); // stored NULL
    EXPECT_TRUE(sessions[1].useSTAR);
    EXPECT_EQ(sessions[1].createdAt, 1.0);
    // Reading by id must fill in the same defaults as reading the list.
    EXPECT_EQ(valueOrFail((*opened)->session(QStringLiteral("old"))), sessions[1]);
}

TEST_F(DatabaseTest, SegmentsKeepStartThenInsertionOrderAndTheirSession) {
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("a"), 1)));
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("b"), 2)));
    // Saved first but starting last, so insertion order alone would give the wrong result.
    ASSERT_TRUE(database->saveSegment(makeSegment(QStringLiteral("late"), QStringLiteral("a"), 20)));
    ASSERT_TRUE(database->saveSegment(makeSegment(QStringLiteral("tie-first"), QStringLiteral("a"), 10)));
    ASSERT_TRUE(database->saveSegment(makeSegment(QStringLiteral("tie-second"), QStringLiteral("a"), 10)));
    ASSERT_TRUE(database->saveSegment(makeSegment(QStringLiteral("other"), QStringLiteral("b"), 1)));

    // Saving again, even naming another session, updates in place.
    TranscriptSegment revised = makeSegment(QStringLiteral("tie-first"), QStringLiteral("b"), 10);
    revised.speaker = Speaker::me;
    revised.text = QStringLiteral("revised");
    ASSERT_TRUE(database->saveSegment(revised));

    // tie-first still precedes tie-second although it was saved again later. Deleting and
    // inserting the row anew would lose its place among equal start times.
    const auto segments = valueOrFail(database->segments(QStringLiteral("a")));
    EXPECT_EQ(ids(segments), (std::vector<QString>{"tie-first", "tie-second", "late"}));
    // The second save named session b, but the stored row stays in a, while speaker and text take
    // the new values.
    revised.sessionID = QStringLiteral("a");
    EXPECT_EQ(segments.front(), revised);
    EXPECT_EQ(ids(valueOrFail(database->segments(QStringLiteral("b")))), std::vector<QString>{"other"});

    // One row has an unknown speaker and the next has text as its end time. Both are stored in
    // session a, yet the count read back stays at 3.
    raw(QStringLiteral("INSERT INTO transcript_segments VALUES ('robot', 'a', 'robot', 'x', 30, 31)"));
    raw(QStringLiteral("INSERT INTO transcript_segments VALUES ('text-end', 'a', 'me', 'x', 30, 'later')"));
    EXPECT_EQ(valueOrFail(database->segments(QStringLiteral("a"))).size(), 3u);

    // No session has this id. SQLite checks foreign keys only on connections that turn them on, so
    // this also shows that the database's connection does.
    auto orphan = database->saveSegment(makeSegment(QStringLiteral("orphan"), QStringLiteral("missing"), 1));
    ASSERT_FALSE(orphan.hasValue());
    EXPECT_EQ(orphan.error().code, SQLITE_CONSTRAINT);

    ASSERT_TRUE(database->deleteSegments(QStringLiteral("a")));
    EXPECT_TRUE(valueOrFail(database->segments(QStringLiteral("a"))).empty());
    // Deleting by session must leave the segment of session b in place.
    EXPECT_EQ(valueOrFail(database->segments(QStringLiteral("b"))).size(), 1u);
}

TEST_F(DatabaseTest, MessagesKeepSessionAndCreationTimeOnASecondSave) {
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("a"), 1)));
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("b"), 2)));
    // The latest message is saved first, so the order read back must come from the creation times
    // 10, 10 and 20.
    ASSERT_TRUE(database->saveMessage(makeMessage(QStringLiteral("m2"), QStringLiteral("a"), 20)));
    ASSERT_TRUE(database->saveMessage(makeMessage(QStringLiteral("m1"), QStringLiteral("a"), 10)));
    ASSERT_TRUE(database->saveMessage(makeMessage(QStringLiteral("m1b"), QStringLiteral("a"), 10)));

    // The same id with another session and time: the save must update the other fields but ignore
    // these two.
    AIMessage failed = makeMessage(QStringLiteral("m1"), QStringLiteral("b"), 99);
    failed.kind = AIMessageKind::followUp;
    failed.question = QString();
    failed.content = QStringLiteral("partial");
    failed.status = AIMessageStatus::failed;
    failed.engineName = QStringLiteral("Other");
    failed.errorText = QString();
    ASSERT_TRUE(database->saveMessage(failed));

    const auto messages = valueOrFail(database->messages(QStringLiteral("a")));
    ASSERT_EQ(ids(messages), (std::vector<QString>{"m1", "m1b", "m2"}));
    // What the row should hold now: everything from the second save except session a and time 10,
    // which stay from the first.
    AIMessage expected = failed;
    expected.sessionID = QStringLiteral("a");
    expected.createdAt = 10;
    EXPECT_EQ(messages[0], expected);
    // An empty error text and none at all are different states. An empty QString must be stored as
    // empty text and not as NULL, or this would read back as nullopt.
    EXPECT_EQ(messages[0].errorText, QString());
    EXPECT_EQ(messages[1].errorText, std::nullopt);
    EXPECT_TRUE(valueOrFail(database->messages(QStringLiteral("b"))).empty());

    // An unknown status or kind drops the message, whereas a session with the unknown status
    // 'paused' is kept and reads as ready.
    raw(QStringLiteral(
        "INSERT INTO ai_messages (id, session_id, kind, status, created_at) VALUES ('x1', 'a', "
        "'answer', 'paused', 1)"));
    raw(QStringLiteral(
        "INSERT INTO ai_messages (id, session_id, kind, status, created_at) VALUES ('x2', 'a', "
        "'poem', 'complete', 1)"));
    // Here only the plain texts are odd, so the row is kept: the number 1 reads as "1" and the
    // blobs as empty strings. With creation time 0 it sorts first.
    raw(QStringLiteral(
        "INSERT INTO ai_messages (id, session_id, kind, question, content, engine_name, status, "
        "created_at) VALUES ('x3', 'a', 'chat', 1, X'00', X'00', 'streaming', 0)"));
    const auto withRaw = valueOrFail(database->messages(QStringLiteral("a")));
    ASSERT_EQ(ids(withRaw), (std::vector<QString>{"x3", "m1", "m1b", "m2"}));
    EXPECT_EQ(withRaw[0].question, QStringLiteral("1"));
    EXPECT_EQ(withRaw[0].content, QString());
    EXPECT_EQ(withRaw[0].engineName, QString());

    ASSERT_TRUE(database->deleteMessage(QStringLiteral("m1")));
    // Deleting a message that is already gone succeeds, so callers need not check for it first.
    ASSERT_TRUE(database->deleteMessage(QStringLiteral("m1")));
    EXPECT_EQ(ids(valueOrFail(database->messages(QStringLiteral("a")))),
              (std::vector<QString>{"x3", "m1b", "m2"}));
    ASSERT_TRUE(database->deleteMessages(QStringLiteral("a")));
    EXPECT_TRUE(valueOrFail(database->messages(QStringLiteral("a"))).empty());

    auto orphan = database->saveMessage(makeMessage(QStringLiteral("orphan"), QStringLiteral("missing"), 1));
    ASSERT_FALSE(orphan.hasValue());
    EXPECT_EQ(orphan.error().code, SQLITE_CONSTRAINT);
}

TEST_F(DatabaseTest, BackgroundsNewestFirstWithUpsertAndDelete) {
    ASSERT_TRUE(database->saveBackground(SavedBackground{"old", "Old", "text one", 10}));
    ASSERT_TRUE(database->saveBackground(SavedBackground{"new", "New", "text two", 20}));
    // A second save replaces the date too, unlike with messages, so "old" moves from 10 to 30 and
    // ahead of "new" at 20.
    ASSERT_TRUE(database->saveBackground(SavedBackground{"old", "Renamed", "text three", 30}));
    // A blob as name and text as date each make a row unreadable. With date 40 the first would
    // lead the list if it were not skipped.
    raw(QStringLiteral("INSERT INTO saved_backgrounds VALUES ('blob-name', X'41', 'x', 40)"));
    raw(QStringLiteral("INSERT INTO saved_backgrounds VALUES ('text-date', 'n', 'x', 'today')"));
    EXPECT_EQ(
        valueOrFail(database->backgrounds()),
        (std::vector<SavedBackground>{{"old", "Renamed", "text three", 30}, {"new", "New", "text two", 20}}));
    ASSERT_TRUE(database->deleteBackground(QStringLiteral("old")));
    ASSERT_TRUE(database->deleteBackground(QStringLiteral("never-stored")));
    EXPECT_EQ(ids(valueOrFail(database->backgrounds())), std::vector<QString>{"new"});
}

TEST_F(DatabaseTest, CloseInterruptedSessionsEndsOnlyLiveOnesAndKeepsAnEndTime) {
    // makeSession gives this one an end of 62.25, which closing must keep instead of putting the
    // new time there.
    Session liveWithEnd = makeSession(QStringLiteral("live-ended-at"), 1, 2);
    liveWithEnd.status = SessionStatus::live;
    Session live = makeSession(QStringLiteral("live"), 1, 3);
    live.status = SessionStatus::live;
    live.endedAt = std::nullopt;
    Session ready = makeSession(QStringLiteral("ready"), 1);
    ready.status = SessionStatus::ready;
    Session ended = makeSession(QStringLiteral("ended"), 1, 4);
    for (const Session& session : {liveWithEnd, live, ready, ended})
        ASSERT_TRUE(database->saveSession(session));

    // The result is the number of sessions closed: the two live ones.
    EXPECT_EQ(valueOrFail(database->closeInterruptedSessions(1000.5)), 2);
    // A missing session becomes an empty Session, so a comparison fails instead of an empty
    // optional being dereferenced.
    auto read = [&](const QString& id) { return valueOrFail(database->session(id)).value_or(Session{}); };
    EXPECT_EQ(read(QStringLiteral("live-ended-at")).status, SessionStatus::ended);
    EXPECT_EQ(read(QStringLiteral("live-ended-at")).endedAt, liveWithEnd.endedAt);
    EXPECT_EQ(read(QStringLiteral("live")).status, SessionStatus::ended);
    // Nothing else was stored for this session, so the time passed in becomes its end.
    EXPECT_EQ(read(QStringLiteral("live")).endedAt, 1000.5);
    EXPECT_EQ(read(QStringLiteral("ready")), ready);
    EXPECT_EQ(read(QStringLiteral("ended")), ended);
    // No live session is left, so a repeated call finds nothing to close.
    EXPECT_EQ(valueOrFail(database->closeInterruptedSessions(2000)), 0);
}

TEST_F(DatabaseTest, AnInterruptedSessionEndsAtTheLastThingStoredForIt) {
    // Each case: what the crashed session stored (segment end, answer creation, heartbeat) and the
    // end it gets when the next start comes an hour later.
    struct Case {
        const char* name;
        // nullopt means that no such record is stored for the crashed session.
        std::optional<double> segmentEnd, answerCreated, heartbeat;
        double expectedEnd;
    };
    // The expected end is the latest of the three times, whichever record it comes from. The
    // closing time 3600 is used only when none exists: 400, 450 and 300 give 450.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, std::nullopt, 3600},
        {"segment", 400, std::nullopt, std::nullopt, 400},
        {"answer after segment", 400, 450, std::nullopt, 450},
        {"heartbeat last", 400, 450, 470, 470},
        {"heartbeat before records", 400, 450, 300, 450},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so each needs ids of its own. Sessions from earlier cases
        // are already ended and do not add to the count of closed ones.
        const QString id = QStringLiteral("crashed-%1").arg(index++);
        Session session = makeSession(id, 1, 100);
        session.status = SessionStatus::live;
        session.endedAt = std::nullopt;
        ASSERT_TRUE(database->saveSession(session));
        // Another session's later records must not count.
        const QString other = id + QStringLiteral("-other");
        ASSERT_TRUE(database->saveSession(makeSession(other, 1, 100)));
        // This segment ends at 2001.5 and the heartbeat below is at 2500. Both are later than the
        // records of the crashed session, so a query that mixed up sessions would give a wrong
        // end.
        ASSERT_TRUE(database->saveSegment(makeSegment(other + QStringLiteral("-s"), other, 2000)));
        ASSERT_TRUE(database->saveHeartbeat(other, 2500));
        if (c.segmentEnd) {
            // makeSegment adds 1.5 to the start, so 400 is stored as a segment from 398.5 to 400.
            ASSERT_TRUE(
                database->saveSegment(makeSegment(id + QStringLiteral("-s"), id, *c.segmentEnd - 1.5)));
        }
        if (c.answerCreated) {
            ASSERT_TRUE(database->saveMessage(makeMessage(id + QStringLiteral("-m"), id, *c.answerCreated)));
        }
        if (c.heartbeat) {
            ASSERT_TRUE(database->saveHeartbeat(id, *c.heartbeat));
        }

        // Only the crashed session is live; its neighbour was saved as ended.
        EXPECT_EQ(valueOrFail(database->closeInterruptedSessions(3600)), 1);
        const auto closed = valueOrFail(database->session(id)).value_or(Session{});
        EXPECT_EQ(closed.status, SessionStatus::ended);
        EXPECT_EQ(closed.endedAt, c.expectedEnd);
    }
}

TEST_F(DatabaseTest, AnAnswerStreamingInAnInterruptedSessionIsKeptAsInterrupted) {
    Session crashed = makeSession(QStringLiteral("crashed"), 1, 100);
    crashed.status = SessionStatus::live;
    crashed.endedAt = std::nullopt;
    ASSERT_TRUE(database->saveSession(crashed));
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("ended"), 1, 100)));
    AIMessage streaming = makeMessage(QStringLiteral("streaming"), QStringLiteral("crashed"), 200);
    streaming.status = AIMessageStatus::streaming;
    streaming.content = QStringLiteral("The first half of");
    AIMessage done = makeMessage(QStringLiteral("done"), QStringLiteral("crashed"), 150);
    AIMessage elsewhere = makeMessage(QStringLiteral("elsewhere"), QStringLiteral("ended"), 200);
    // Still streaming, but in a session that is not live, so closing must leave it untouched.
    elsewhere.status = AIMessageStatus::streaming;
    for (const AIMessage& message : {streaming, done, elsewhere})
        ASSERT_TRUE(database->saveMessage(message));

    ASSERT_EQ(valueOrFail(database->closeInterruptedSessions(3600)), 1);
    // The half-written content stays. Only the status and the error text change, which marks the
    // answer as cut off.
    AIMessage interrupted = streaming;
    interrupted.status = AIMessageStatus::failed;
    interrupted.errorText = QString(Database::interruptedAnswerText);
    // done was created at 150 and streaming at 200, which gives this order. The finished answer
    // must come back unchanged.
    EXPECT_EQ(valueOrFail(database->messages(QStringLiteral("crashed"))),
              (std::vector<AIMessage>{done, interrupted}));
    EXPECT_EQ(valueOrFail(database->messages(QStringLiteral("ended"))), std::vector<AIMessage>{elsewhere});
}

TEST_F(DatabaseTest, ClosingInterruptedSessionsReadsOnlyTheLiveOnesThroughAnIndex) {
    // A full scan would read every session's long texts at each start.
    auto plan = valueOrFail(database->connection().query(
        QStringLiteral("EXPLAIN QUERY PLAN UPDATE sessions SET status = 'ended' WHERE status = 'live'")));
    // EXPLAIN QUERY PLAN describes the update without running it, one row for each step, with the
    // wording in the detail column.
    ASSERT_FALSE(plan.empty());
    QStringList steps;
    for (const auto& row : plan)
        steps.append(row.value(QStringLiteral("detail"), SQLValue::null()).stringValue().value_or(QString()));
    // A scan of the table would not name the index. The phrase is SQLite's own wording, which can
    // differ between its versions, so all steps are printed on failure.
    EXPECT_TRUE(steps.join(QLatin1Char('\n')).contains(QStringLiteral("USING INDEX idx_sessions_live")))
        << steps.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DatabaseTest, DeletingASessionTakesItsSegmentsAndMessages) {
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("gone"), 1)));
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("stays"), 2)));
    ASSERT_TRUE(database->saveSegment(makeSegment(QStringLiteral("g1"), QStringLiteral("gone"), 1)));
    ASSERT_TRUE(database->saveMessage(makeMessage(QStringLiteral("g2"), QStringLiteral("gone"), 1)));
    ASSERT_TRUE(database->saveSegment(makeSegment(QStringLiteral("s1"), QStringLiteral("stays"), 1)));

    ASSERT_TRUE(database->deleteSession(QStringLiteral("gone")));
    // An id that was not stored is no error.
    ASSERT_TRUE(database->deleteSession(QStringLiteral("never-stored")));
    EXPECT_EQ(ids(valueOrFail(database->sessions())), std::vector<QString>{"stays"});
    // Counts whole tables, so rows left behind would show whatever session they name. The one
    // segment expected is s1, of the session that stays.
    auto left = valueOrFail(database->connection().query(
        QStringLiteral("SELECT (SELECT count(*) FROM transcript_segments) AS segments, (SELECT count(*) FROM "
                       "ai_messages) AS messages")));
    EXPECT_EQ(left.front().value(QStringLiteral("segments"), SQLValue::null()), SQLValue::integer(1));
    EXPECT_EQ(left.front().value(QStringLiteral("messages"), SQLValue::null()), SQLValue::integer(0));
}

TEST_F(DatabaseTest, EraseAllLeavesNoErasedTextInTheFiles) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("erase.sqlite"));
    auto opened = Database::open(path);
    ASSERT_TRUE(opened.hasValue());
    Database& db = **opened;
    const QString marker = QStringLiteral("ZEBRA-SECRET-MARKER");
    // Searches the raw bytes of the main file and of the write-ahead log, since text can remain in
    // either. A file that cannot be opened, such as a log that does not exist, is passed over.
    auto filesContainMarker = [&] {
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(path + suffix);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(marker.toUtf8()))
                return true;
        }
        return false;
    };

    // As on a SQLite built without secure deletion: freed pages keep their old bytes.
    ASSERT_TRUE(db.connection().execute(QStringLiteral("PRAGMA secure_delete = OFF")));

    Session session = makeSession(QStringLiteral("s"), 1);
    // 19 characters 400 times make 7600 bytes, more than a page of SQLite's default 4096, so the
    // text also spreads over overflow pages.
    session.background = marker.repeated(400);
    ASSERT_TRUE(db.saveSession(session));
    ASSERT_TRUE(db.saveSegment(TranscriptSegment{"t", "s", Speaker::me, marker, 1, 2}));
    ASSERT_TRUE(db.saveMessage(makeMessage(QStringLiteral("m"), QStringLiteral("s"), 1)));
    ASSERT_TRUE(db.saveBackground(SavedBackground{"b", "n", marker, 1}));
    // Copies the logged pages into the main file. The background saved next is written to the log
    // again, so there is text to erase in both places.
    ASSERT_TRUE(db.connection().execute(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")));
    ASSERT_TRUE(db.saveBackground(SavedBackground{"b2", "n", marker, 2}));
    // Without this check the last one could pass merely because the marker was not findable in the
    // first place.
    ASSERT_TRUE(filesContainMarker());

    ASSERT_TRUE(db.eraseAll());
    EXPECT_TRUE(valueOrFail(db.sessions()).empty());
    EXPECT_TRUE(valueOrFail(db.backgrounds()).empty());
    // The deleted sessions could no longer lead to these rows, so they are counted directly in
    // their tables.
    auto counts = valueOrFail(db.connection().query(QStringLiteral(
        "SELECT (SELECT count(*) FROM transcript_segments) + (SELECT count(*) FROM ai_messages) AS n")));
    EXPECT_EQ(counts.front().value(QStringLiteral("n"), SQLValue::null()), SQLValue::integer(0));
    // The database is still open, so the bytes must be gone when eraseAll returns and not only
    // after the file is closed.
    EXPECT_FALSE(filesContainMarker());

    // Still usable afterwards.
    ASSERT_TRUE(db.saveSession(makeSession(QStringLiteral("after"), 1)));
    EXPECT_EQ(ids(valueOrFail(db.sessions())), std::vector<QString>{"after"});
}

// There is no file or log behind this database, so eraseAll must also succeed where it has none to
// clean up.
TEST_F(DatabaseTest, EraseAllInMemoryEmptiesEveryTable) {
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("s"), 1)));
    ASSERT_TRUE(database->saveSegment(makeSegment(QStringLiteral("t"), QStringLiteral("s"), 1)));
    ASSERT_TRUE(database->saveMessage(makeMessage(QStringLiteral("m"), QStringLiteral("s"), 1)));
    // Backgrounds belong to no session, so deleting the sessions alone would leave this row
    // behind.
    ASSERT_TRUE(database->saveBackground(SavedBackground{"b", "n", "x", 1}));
    ASSERT_TRUE(database->eraseAll());
    EXPECT_TRUE(valueOrFail(database->sessions()).empty());
    EXPECT_TRUE(valueOrFail(database->segments(QStringLiteral("s"))).empty());
    EXPECT_TRUE(valueOrFail(database->messages(QStringLiteral("s"))).empty());
    EXPECT_TRUE(valueOrFail(database->backgrounds()).empty());
}
