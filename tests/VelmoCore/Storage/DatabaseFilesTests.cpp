/*
 * Checks where the database is kept, with which permissions, and how a former database is taken
 * over on the first default open. Helpers build a former database in a chosen state, list sessions
 * by identifier and change environment variables for one scope. The copy tests lay out a support
 * folder, call openDefault and then compare sessions, file contents and folder entries. A main
 * file under the new name decides whether copying happens at all, so several tests turn on whether
 * that file exists before the call.
 */
#include "Storage/Database.h"
#include "Storage/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velmo::core;

namespace {

// Returns 0 when the file is missing, which fails each comparison with 0600 or 0700. The mask
// drops the file type and keeps the permission bits.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Hidden files and folders are included so that leftovers show up, and sorting by name keeps
// comparisons stable.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Session sessionNamed(const QString& id) {
    Session session{};
    session.id = id;
    session.kind = SessionKind::meeting;
    session.createdAt = 1;
    return session;
}

// A former database whose latest session lives only in its journal, as the former program leaves it
// while running or after a crash.
void makeFormerDatabase(const QString& support, bool withJournal) {
    ASSERT_TRUE(QDir(support).mkpath(QStringLiteral("Velmo")));
    const QString former = support + QStringLiteral("/Velmo/velmo.sqlite");
    // The database is built elsewhere and copied while still open. SQLite normally folds the
    // journal into the main file when the last connection closes, which would leave nothing in it
    // to test.
    QTemporaryDir scratch;
    const QString live = scratch.filePath(QStringLiteral("live.sqlite"));
    auto database = Database::open(live);
    ASSERT_TRUE(database.hasValue());
    ASSERT_TRUE((*database)->saveSession(sessionNamed(QStringLiteral("checkpointed"))));
    // Moves the first session into the main file and empties the journal.
    ASSERT_TRUE((*database)->connection().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    // Turns automatic checkpoints off, so the session saved next stays in the journal and is
    // missing from the main file.
    ASSERT_TRUE((*database)->connection().execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
    if (withJournal) {
        ASSERT_TRUE((*database)->saveSession(sessionNamed(QStringLiteral("in-journal"))));
    }
    ASSERT_TRUE(QFile::copy(live, former));
    if (withJournal) {
        ASSERT_TRUE(QFile::copy(live + QStringLiteral("-wal"), former + QStringLiteral("-wal")));
    }
}

std::vector<QString> sessionIDs(Database& database) {
    std::vector<QString> ids;
    auto sessions = database.sessions();
    EXPECT_TRUE(sessions.hasValue());
    if (sessions)
        for (const auto& session : *sessions)
            ids.push_back(session.id);
    // Sorted, so the tests do not depend on the order in which sessions are returned.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    // The old state is read before the change. A null value unsets the variable, while an empty
    // one sets it to an empty string, and the tests need both.
    ScopedEnvironment(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment() {
        // had_ tells a variable that was unset from one that was set but empty, as qgetenv gives
        // an empty array for both.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Not copied, so the name must outlive the object; the tests pass string literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(DatabaseFiles, TheDataFolderFollowsXdgDataHomeElseTheHomeFolder) {
    {
        // The trailing slash must not survive in the result.
        ScopedEnvironment data("XDG_DATA_HOME", QStringLiteral("/data/home/"));
        ScopedEnvironment home("HOME", QStringLiteral("/home/someone"));
        EXPECT_EQ(Database::applicationSupportFolder(), QStringLiteral("/data/home"));
    }
    // Unset, empty and relative values are all passed over in favour of the home folder.
    for (const QString& ignored : {QString(), QString(""), QStringLiteral("relative/data")}) {
        ScopedEnvironment data("XDG_DATA_HOME", ignored);
        ScopedEnvironment home("HOME", QStringLiteral("/home/someone"));
        EXPECT_EQ(Database::applicationSupportFolder(), QStringLiteral("/home/someone/.local/share"));
    }
    // With neither variable there is no folder to name, and the result is empty instead of a
    // guessed path.
    ScopedEnvironment data("XDG_DATA_HOME", QString());
    ScopedEnvironment home("HOME", QString());
    EXPECT_EQ(Database::applicationSupportFolder(), std::nullopt);
}

TEST(DatabaseFiles, OpenDefaultCreatesPrivateFoldersAndFiles) {
    QTemporaryDir root;
    // Two levels are missing here, so the test also sees the mode of the parent folder created on
    // the way.
    const QString support = root.filePath(QStringLiteral("share/new"));
    ScopedEnvironment data("XDG_DATA_HOME", support);
    auto database = Database::openDefault();
    ASSERT_TRUE(database.hasValue()) << database.error().description().toStdString();
    // A write makes SQLite create the journal and shared memory files, whose modes are checked
    // below while the database is still open.
    ASSERT_TRUE((*database)->saveSession(sessionNamed(QStringLiteral("s"))));

    const QString folder = support + QStringLiteral("/TalkZaffo");
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("share"))), 0700u);
    EXPECT_EQ(modeOf(support), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/talkzaffo.sqlite")), 0600u);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/talkzaffo.sqlite-wal")), 0600u);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/talkzaffo.sqlite-shm")), 0600u);
}

TEST(DatabaseFiles, ANewFileOpenedByPathIsPrivate) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("selftest.sqlite"));
    auto database = Database::open(path);
    ASSERT_TRUE(database.hasValue());
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(DatabaseFiles, AFolderThatCannotBeCreatedIsAFileSystemError) {
    QTemporaryDir root;
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // In the first case the support path is itself a file; in the second it lies below one.
    // Neither can hold a folder.
    for (const QString& support :
         {root.filePath(QStringLiteral("file")), root.filePath(QStringLiteral("file/below"))}) {
        auto database = Database::openDefault(support);
        ASSERT_FALSE(database.hasValue());
        EXPECT_TRUE(std::holds_alternative<FileSystemError>(database.error().reason));
        EXPECT_TRUE(database.error().description().startsWith(QStringLiteral("Could not create the folder")));
    }
}

TEST(DatabaseFiles, TheFormerDatabaseAndItsJournalAreCopiedOnce) {
    QTemporaryDir support;
    makeFormerDatabase(support.path(), true);
    const QString former = support.filePath(QStringLiteral("Velmo/velmo.sqlite"));
    const QByteArray formerMain = contents(former);
    const QByteArray formerJournal = contents(former + QStringLiteral("-wal"));
    // Without a filled journal the test would pass even if only the main file were copied.
    ASSERT_FALSE(formerJournal.isEmpty());
    {
        auto database = Database::openDefault(support.path());
        ASSERT_TRUE(database.hasValue()) << database.error().description().toStdString();
        EXPECT_EQ(sessionIDs(**database), (std::vector<QString>{"checkpointed", "in-journal"}));
        // Exists only in the new database, so a second copy over it would lose this session and
        // fail the last comparison.
        ASSERT_TRUE((*database)->saveSession(sessionNamed(QStringLiteral("new-only"))));
    }
    EXPECT_EQ(modeOf(support.filePath(QStringLiteral("TalkZaffo/talkzaffo.sqlite"))), 0600u);
    // Opening the new database must not checkpoint or otherwise alter the former files, so they
    // are compared byte for byte.
    EXPECT_EQ(contents(former), formerMain);
    EXPECT_EQ(contents(former + QStringLiteral("-wal")), formerJournal);

    // With the new file in place the former one is never copied again.
    auto again = Database::openDefault(support.path());
    ASSERT_TRUE(again.hasValue());
    EXPECT_EQ(sessionIDs(**again), (std::vector<QString>{"checkpointed", "in-journal", "new-only"}));
    EXPECT_FALSE(
        entries(support.filePath(QStringLiteral("TalkZaffo"))).join(' ').contains(QStringLiteral("partial")));
}

TEST(DatabaseFiles, WithoutAFormerJournalOnlyTheMainFileIsCopied) {
    QTemporaryDir support;
    // A missing journal is a normal state, not a failed copy.
    makeFormerDatabase(support.path(), false);
    auto database = Database::openDefault(support.path());
    ASSERT_TRUE(database.hasValue());
    EXPECT_EQ(sessionIDs(**database), std::vector<QString>{"checkpointed"});
}

TEST(DatabaseFiles, ACopyInterruptedPartWayIsRedoneWhole) {
    QTemporaryDir support;
    makeFormerDatabase(support.path(), true);
    // What a kill during the first copy leaves: the journal renamed into place, the main file only
    // under its temporary name.
    const QString folder = support.filePath(QStringLiteral("TalkZaffo"));
    ASSERT_TRUE(QDir(support.path()).mkpath(QStringLiteral("TalkZaffo")));
    // The journal is in place before the main file, so a main file under its final name marks a
    // complete copy. A journal alone must not count as one.
    ASSERT_TRUE(QFile::copy(support.filePath(QStringLiteral("Velmo/velmo.sqlite-wal")),
                            folder + QStringLiteral("/talkzaffo.sqlite-wal")));
    QFile partial(folder + QStringLiteral("/talkzaffo.sqlite.partial"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // Just the first 1000 bytes: taking this piece as finished would give a damaged database.
    partial.write(contents(support.filePath(QStringLiteral("Velmo/velmo.sqlite"))).left(1000));
    partial.close();

    auto database = Database::openDefault(support.path());
    ASSERT_TRUE(database.hasValue()) << database.error().description().toStdString();
    EXPECT_EQ(sessionIDs(**database), (std::vector<QString>{"checkpointed", "in-journal"}));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/talkzaffo.sqlite.partial")));
}

TEST(DatabaseFiles, AFailedCopyOpensNothingAndLeavesTheFormerFiles) {
    QTemporaryDir support;
    makeFormerDatabase(support.path(), false);
    // A journal that cannot be read: a folder in its place.
    ASSERT_TRUE(QDir(support.path()).mkpath(QStringLiteral("Velmo/velmo.sqlite-wal")));
    const QByteArray formerMain = contents(support.filePath(QStringLiteral("Velmo/velmo.sqlite")));

    auto database = Database::openDefault(support.path());
    ASSERT_FALSE(database.hasValue());
    ASSERT_TRUE(std::holds_alternative<FileSystemError>(database.error().reason));
    // The error names the file that was to be written, not the former journal that could not be
    // read.
    EXPECT_EQ(std::get<FileSystemError>(database.error().reason).path,
              support.filePath(QStringLiteral("TalkZaffo/talkzaffo.sqlite-wal")));
    // Nothing may remain, not even a main file that was copied well. The next open would take it
    // for complete and lose the sessions in the journal.
    EXPECT_EQ(entries(support.filePath(QStringLiteral("TalkZaffo"))), QStringList());
    EXPECT_EQ(contents(support.filePath(QStringLiteral("Velmo/velmo.sqlite"))), formerMain);
}

TEST(DatabaseFiles, AnExistingNewFileIsKeptEvenWithAFormerOne) {
    QTemporaryDir support;
    makeFormerDatabase(support.path(), true);
    {
        // The comma operator creates the folder first, then passes on the path. The scope closes
        // this database before openDefault runs.
        auto fresh = Database::open((QDir(support.path()).mkpath(QStringLiteral("TalkZaffo")),
                                     support.filePath(QStringLiteral("TalkZaffo/talkzaffo.sqlite"))));
        ASSERT_TRUE(fresh.hasValue());
        ASSERT_TRUE((*fresh)->saveSession(sessionNamed(QStringLiteral("already-here"))));
    }
    auto database = Database::openDefault(support.path());
    ASSERT_TRUE(database.hasValue());
    // The former sessions are neither merged in nor put in place of the existing one.
    EXPECT_EQ(sessionIDs(**database), std::vector<QString>{"already-here"});
}
