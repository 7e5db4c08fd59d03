/*
 * Checks how contents handed to BackgroundFileWriter reach real files in a temporary folder. A
 * write need not be on disk when write returns, so the tests wait through waitUntilIdle, the
 * writer's destructor or waitUntil before they read the file back. Failures come from a path below
 * a plain file, a limit on file size and a sync call that fails a set number of times.
 */
#include "Settings/Platform/BackgroundFileWriter.h"
#include "support/EventLoopWait.h"
#include "support/FailingFileOperations.h"
#include "support/FileSizeLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using velmo::core::BackgroundFileWriter;
using velmo::test::FailingFileOperations;

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BackgroundFileWriter, TheNewestContentsReachTheDiskPrivately) {
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/Domain/preferences.json");
    BackgroundFileWriter writer(path);
    // The loop doesn't wait between writes, and just the last of the 201 contents is checked, so
    // the writer is free to skip those in between.
    for (int i = 0; i <= 200; ++i) {
        writer.write(QByteArray::number(i));
    }
    writer.waitUntilIdle();
    EXPECT_EQ(contentsOf(path), "200");
    // Qt also reports the current user's own rights as the User bits. Masking them out leaves the
    // owner's bits, which must be read and write and nothing for group or others.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(home.path() + QStringLiteral("/Domain")).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());

    {
        // No waitUntilIdle here: the destructor alone has to see the write through.
        BackgroundFileWriter second(path);
        second.write("last");
    }
    EXPECT_EQ(contentsOf(path), "last") << "a pending write finishes before the writer is gone";
}

TEST(BackgroundFileWriter, AFailedWriteLeavesTheWriterUsable) {
    QTemporaryDir home;
    // A plain file stands where the folder would have to be, so the folder can't be made and both
    // writes fail.
    QFile blocker(home.path() + QStringLiteral("/notAFolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    BackgroundFileWriter writer(home.path() + QStringLiteral("/notAFolder/preferences.json"));
    writer.write("x");
    writer.waitUntilIdle();
    writer.write("y");
    writer.waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/notAFolder/preferences.json")));
}

TEST(BackgroundFileWriter, ADiskThatFillsUpLeavesTheFileAsItWas) {
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/Domain/preferences.json");
    {
        BackgroundFileWriter writer(path);
        writer.write("{\"good\": true}");
    }
    // The first writer is gone by now, so the good contents are on disk before the limit applies.
    // The limit is declared before the second writer and therefore outlives it.
    velmo::test::FileSizeLimit full(4096);
    BackgroundFileWriter writer(path);
    writer.write(QByteArray(10000, 'x'));
    writer.waitUntilIdle();
    EXPECT_EQ(contentsOf(path), "{\"good\": true}");
}

// Qt calls the message handler on the thread that logs, hence atomic; a handler without captures
// can reach it because it is global.
std::atomic<int> warnings = 0;

TEST(BackgroundFileWriter, AFailedWriteIsReportedOnceAndTriedAgain) {
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/Domain/preferences.json");
    FailingFileOperations full(FailingFileOperations::Call::sync, 3);
    warnings = 0;
    const auto previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString&) { warnings += type == QtWarningMsg; });
    {
        BackgroundFileWriter writer(path, full, std::chrono::milliseconds(1));
        writer.write("kept in memory");
        // There is no second call to write, so the writer itself must try again after the three
        // failed syncs.
        EXPECT_TRUE(velmo::test::waitUntil([&] { return contentsOf(path) == "kept in memory"; }));
    }
    // Restored after the writer is gone, so that its warnings are all counted.
    qInstallMessageHandler(previous);
    EXPECT_EQ(full.failed(), 3);
    EXPECT_EQ(warnings, 1);
}

} // namespace
