/*
 * Runs a database file through process kills and deliberate damage, then checks what the next open
 * makes of it. The kill test starts a separate writer program, gathers the indexes it prints, and
 * compares the reopened file with the segments crash::segment builds from those indexes. The other
 * tests make an unusable file, expect opening it to fail, and compare its bytes with those from
 * before the attempt. Databases that prepare a file live in inner scopes, so they are released
 * before contents reads it.
 */
#include "CrashSegments.h"
#include "Storage/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sqlite3.h>

using velmo::core::Database;
using velmo::core::DatabaseOpenError;
using velmo::core::SQLiteError;
namespace crash = velmo::test::crash;

namespace {

// A file that cannot be opened gives an empty array, so a comparison proves something only when
// the expected bytes are not empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT returns from this helper only: the test is marked as failed but runs on.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every complete line the writer printed: the indexes whose save had returned.
void collectAcknowledged(const QByteArray& output, std::vector<int>& acknowledged) {
    // The piece after the last newline is empty or a half-printed number, so it is skipped:
    // "0\n1\n2" yields 0 and 1.
    const auto lines = output.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        acknowledged.push_back(lines[i].toInt());
}

} // namespace

TEST(DatabaseReliability, EverySegmentWhoseSaveReturnedSurvivesAKill) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("crash.sqlite"));
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);

    std::vector<int> acknowledged;
    // All rounds share one file, so each later writer opens what a killed one left behind.
    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        // Error text must stay out of the standard output, which is parsed as indexes.
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QStringLiteral(VELMO_CRASH_WRITER), {path, QString::number(round * 100000)});
        ASSERT_TRUE(writer.waitForStarted(10000));

        // Kill after a random number of acknowledged saves, a random time into the next ones.
        const int target = std::uniform_int_distribution(1, 250)(random);
        QByteArray output;
        // One read may bring several lines or part of one, so more than target saves may be
        // acknowledged here.
        while (output.count('\n') < target) {
            ASSERT_TRUE(writer.waitForReadyRead(10000)) << writer.readAllStandardError().toStdString();
            output += writer.readAllStandardOutput();
        }
        const auto spin = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(std::uniform_int_distribution(0, 3000)(random));
        // A busy wait, because a sleep could overrun delays this short.
        while (std::chrono::steady_clock::now() < spin) {
        }
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        // A writer that ended by itself would give NormalExit, and the round would have tested no
        // kill.
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();
        // Lines printed between the last read and the kill are still in the pipe and count as
        // acknowledged too.
        output += writer.readAllStandardOutput();
        collectAcknowledged(output, acknowledged);
    }

    auto database = Database::open(path);
    ASSERT_TRUE(database.hasValue()) << database.error().description().toStdString();
    // SQLite answers with a single row "ok" when it finds nothing wrong, so the first row is
    // enough.
    auto integrity = (*database)->connection().query(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(integrity.hasValue());
    EXPECT_EQ(integrity->front()
                  .value(QStringLiteral("integrity_check"), velmo::core::SQLValue::null())
                  .stringValue(),
              QStringLiteral("ok"));

    auto segments = (*database)->segments(crash::sessionID());
    ASSERT_TRUE(segments.hasValue());
    // Keyed by id for the lookup below; the later loop goes the other way and reads the index from
    // the id after its first eight characters.
    std::map<QString, velmo::core::TranscriptSegment> stored;
    for (const auto& segment : *segments)
        stored.emplace(segment.id, segment);
    for (const int index : acknowledged) {
        const auto expected = crash::segment(index);
        const auto found = stored.find(expected.id);
        ASSERT_NE(found, stored.end()) << "segment " << index << " was acknowledged but is missing";
        EXPECT_EQ(found->second, expected);
    }
    // Segments saved after the last acknowledgement may be there too, but whole.
    for (const auto& [id, segment] : stored)
        EXPECT_EQ(segment, crash::segment(id.mid(8).toInt()));
    // Relies on acknowledged indexes being distinct across rounds, because the map holds one entry
    // for each id.
    EXPECT_GE(stored.size(), acknowledged.size());
}

TEST(DatabaseReliability, AFileThatIsNoDatabaseIsReportedAndLeftAlone) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.sqlite"));
    // The text has 36 bytes, so the file has 10800. It must not be empty, since SQLite takes an
    // empty file for a new database.
    const QByteArray text = QByteArray("These are my notes, not a database.\n").repeated(300);
    write(path, text);

    auto database = Database::open(path);
    ASSERT_FALSE(database.hasValue());
    EXPECT_EQ(database.error().code, SQLITE_NOTADB);
    EXPECT_EQ(contents(path), text);
}

TEST(DatabaseReliability, ATruncatedDatabaseIsReportedAndLeftAlone) {
    QTemporaryDir folder;
    const QString complete = folder.filePath(QStringLiteral("complete.sqlite"));
    {
        auto database = Database::open(complete);
        ASSERT_TRUE(database.hasValue());
        velmo::core::Session session{};
        session.id = crash::sessionID();
        session.createdAt = 1.0;
        // The session comes first, because a segment that names an unknown session is refused.
        ASSERT_TRUE((*database)->saveSession(session));
        for (int index = 0; index < 300; ++index)
            ASSERT_TRUE((*database)->saveSegment(crash::segment(index)));
    }
    const QByteArray whole = contents(complete);
    ASSERT_GT(whole.size(), 16 * 4096);

    // The cuts fall inside the 100-byte header, right after it, inside the first page, after one
    // and two pages of 4096 bytes, halfway, and 4096 bytes before the end.
    for (const qsizetype size : {qsizetype(10), qsizetype(100), qsizetype(2000), qsizetype(4096),
                                 qsizetype(8192), whole.size() / 2, whole.size() - 4096}) {
        SCOPED_TRACE(size);
        const QString path = folder.filePath(QStringLiteral("cut-%1.sqlite").arg(size));
        write(path, whole.left(size));
        auto database = Database::open(path);
        ASSERT_FALSE(database.hasValue());
        EXPECT_TRUE(database.error().code == SQLITE_CORRUPT || database.error().code == SQLITE_NOTADB)
            << database.error().description().toStdString();
        EXPECT_EQ(contents(path), whole.left(size));
    }
}

TEST(DatabaseReliability, ADamagedDefaultDatabaseIsNeitherReplacedNorCopiedOver) {
    QTemporaryDir support;
    ASSERT_TRUE(QDir(support.path()).mkpath(QStringLiteral("TalkZaffo")));
    ASSERT_TRUE(QDir(support.path()).mkpath(QStringLiteral("Velmo")));
    const QString damaged = support.filePath(QStringLiteral("TalkZaffo/talkzaffo.sqlite"));
    write(damaged, QByteArray("SQLite format 3").append(QByteArray(600, '\x7f')));
    {
        // A usable database at the other path, so that copying it over the damaged file would show
        // as changed bytes.
        auto former = Database::open(support.filePath(QStringLiteral("Velmo/velmo.sqlite")));
        ASSERT_TRUE(former.hasValue());
    }
    const QByteArray before = contents(damaged);

    auto database = Database::openDefault(support.path());
    ASSERT_FALSE(database.hasValue());
    EXPECT_TRUE(std::holds_alternative<SQLiteError>(database.error().reason));
    EXPECT_EQ(contents(damaged), before);
}

TEST(DatabaseReliability, AFileThatLacksATableOrColumnIsReportedAsDamaged) {
    const struct {
        const char* damage;
        const char* lack;
    } cases[] = {
        {"DROP TABLE sessions", "the table sessions is missing"},
        {"DROP TABLE saved_backgrounds", "the table saved_backgrounds is missing"},
        {"ALTER TABLE transcript_segments DROP COLUMN text",
         "the table transcript_segments has no column text"},
        {"ALTER TABLE ai_messages DROP COLUMN error_text", "the table ai_messages has no column error_text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        QTemporaryDir support;
        // openDefault gets only the folder; the error text checked below confirms that it uses
        // this path.
        const QString path = support.filePath(QStringLiteral("TalkZaffo/talkzaffo.sqlite"));
        {
            auto database = Database::openDefault(support.path());
            ASSERT_TRUE(database.hasValue());
            // The file stays valid for SQLite and lacks only part of the schema, so the error has
            // to come from a comparison with the expected tables and columns.
            ASSERT_TRUE((*database)->connection().execute(QString::fromUtf8(c.damage)));
        }
        const QByteArray before = contents(path);

        auto database = Database::openDefault(support.path());
        ASSERT_FALSE(database.hasValue());
        ASSERT_TRUE(std::holds_alternative<SQLiteError>(database.error().reason));
        EXPECT_EQ(std::get<SQLiteError>(database.error().reason).code, SQLITE_CORRUPT);
        // 11 is the value of SQLITE_CORRUPT. The path and the missing item are both part of the
        // text, so rewording the message breaks this test.
        EXPECT_EQ(database.error().description(), QStringLiteral("SQLite error 11: the database ") + path +
                                                      QStringLiteral(" is damaged: ") +
                                                      QString::fromUtf8(c.lack));
        EXPECT_EQ(contents(path), before);
    }
}
