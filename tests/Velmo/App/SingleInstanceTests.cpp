/*
 * Checks how SingleInstance picks a folder that only the user can enter, and what claim() answers
 * there. The tests build the unsuitable candidates by hand in temporary folders: open permissions,
 * a plain file, a link, a taken name and a lock from another host.
 */
#include "App/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using velmo::app::SingleInstance;

namespace {

// Uses lstat, so a link is judged as a link and not by its target. The mode must be exactly 0700:
// the mask also keeps the set-id and sticky bits, so 01700 fails.
bool isPrivateFolder(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 07777) == S_IRWXU;
}

TEST(SingleInstance, FoldersOthersCouldEnterArePassedOver) {
    QTemporaryDir root;
    const QString open = root.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    const QString file = root.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const QString link = root.filePath(QStringLiteral("link"));
    const QString target = root.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkdir(target));
    // The target would pass by itself, so the link can only be refused for being a link.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::link(target, link));
    const QString fresh = root.filePath(QStringLiteral("fresh"));

    // The folder fresh does not exist yet and is created by this call, while "no/such" is passed
    // over because its parent is missing.
    EXPECT_EQ(SingleInstance::firstPrivateFolder(
                  {open, file, link, root.filePath(QStringLiteral("no/such")), fresh}),
              fresh);
    EXPECT_TRUE(isPrivateFolder(fresh));
    EXPECT_EQ(SingleInstance::firstPrivateFolder({fresh, open}), fresh) << "a private folder is used again";
    EXPECT_EQ(SingleInstance::firstPrivateFolder({open, file}), QString());
}

TEST(SingleInstance, WithoutARuntimeFolderATakenTemporaryNameDoesNotStopTheStart) {
    QTemporaryDir temp;
    QTemporaryDir cache;
    // Without XDG_RUNTIME_DIR, Qt falls back to a "runtime-" folder with the user's name in the
    // temporary folder. Both variables must be set before defaultFolder() is called, to keep the
    // test inside its own folders.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // What another user could have put in the shared temporary folder first.
    const QString taken =
        temp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    ASSERT_TRUE(QFile(taken).open(QIODevice::WriteOnly));

    const QString folder = SingleInstance::defaultFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(isPrivateFolder(folder)) << folder.toStdString();
    SingleInstance instance(folder);
    EXPECT_EQ(instance.claim([] {}), SingleInstance::Role::first);
}

TEST(SingleInstance, ALockOfAnotherComputerNamesTheComputerAndTheFile) {
    QTemporaryDir folder;
    const QString lock = folder.filePath(QStringLiteral("talkzaffo.lock"));
    {
        // The block closes the file, so the three lines (process id, application, host) are on
        // disk before claim() reads them.
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("4242\ntalkzaffo\nanother-computer.example\n");
    }
    SingleInstance instance(folder.path());
    EXPECT_EQ(instance.claim([] {}), SingleInstance::Role::failed);
    EXPECT_EQ(instance.failureReason(),
              QStringLiteral("the computer another-computer.example holds the lock ") + lock +
                  QStringLiteral(" (process 4242); if TalkZaffo no longer runs there, remove that file"));
    EXPECT_TRUE(QFileInfo::exists(lock)) << "a lock of another computer is never taken as stale";
}

} // namespace
