/*
 * Checks that writing a file replaces it as a whole or leaves it as it was. Success is tested on a
 * plain path and through a symbolic link; failure is brought about by file operations that fail at
 * a chosen step and by a real limit on file size. After each failure the tests compare the old
 * contents and list the folder for leftovers.
 */
#include "support/FailingFileOperations.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <Storage/AtomicFileWriter.h>
#include <gtest/gtest.h>

using velmo::core::AtomicFileWriter;
using velmo::test::FailingFileOperations;
using Call = FailingFileOperations::Call;

namespace {

// A file that cannot be opened reads as empty, so compare with contents that are not empty.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

TEST(AtomicFileWriter, ReplacesTheFileAsAWholeAndFollowsALink) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    put(path, "old");
    const QByteArray contents = QByteArray("new contents\n").repeated(10000);

    ASSERT_TRUE(AtomicFileWriter().write(path, contents, 0600));
    EXPECT_EQ(contentsOf(path), contents);
    // Qt reports the current user's rights besides the owner's. Masking them out leaves the owner,
    // group and other bits, which must equal 0600.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);

    const QString link = folder.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(AtomicFileWriter().write(link, "through the link", 0600));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentsOf(path), "through the link");
    // The link and its target are two entries; the link was followed, not replaced.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System).size(), 2);
}

TEST(AtomicFileWriter, AFailureAtAnyStepKeepsTheOldFileAndLeavesNothingBehind) {
    // One run for each step, as each leaves a different state to clean up.
    for (const Call call : {Call::open, Call::write, Call::sync, Call::close, Call::rename}) {
        SCOPED_TRACE(static_cast<int>(call));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("preferences.json"));
        put(path, "{\"good\": true}\n");
        FailingFileOperations full(call);

        const auto written = AtomicFileWriter(full).write(path, QByteArray(100000, 'x'), 0600);

        ASSERT_FALSE(written);
        // The error names the path the caller gave, not a temporary one.
        EXPECT_EQ(written.error().path, path);
        EXPECT_EQ(written.error().description(),
                  QStringLiteral("Could not save ") + path + QStringLiteral(": No space left on device"));
        EXPECT_EQ(contentsOf(path), "{\"good\": true}\n");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("preferences.json")});
    }
}

TEST(AtomicFileWriter, AFileLargerThanTheDiskAllowsIsRefusedAndTheOldOneKept) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.md"));
    put(path, "the export of yesterday");
    // Set after the old file is written; the 10000 bytes below exceed its 4096.
    velmo::test::FileSizeLimit full(4096);

    const auto written = AtomicFileWriter().write(path, QByteArray(10000, 'x'), 0666);

    ASSERT_FALSE(written);
    EXPECT_EQ(contentsOf(path), "the export of yesterday");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("export.md")});
}

} // namespace
