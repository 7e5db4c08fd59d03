/*
 * Checks that a document is either read whole or refused when its file changes during the read.
 * The reader takes its file operations from outside, so the test passes in one that alters the
 * file between two pieces, at a known moment and without threads. Afterwards the unmodified file
 * is read with the ordinary operations, once within the size limit and once just over it.
 */
#include "Services/DocumentFileReader.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using velmo::app::DocumentFileReader;
using velmo::app::DocumentImportError;

namespace {

// Changes the file under the reader once its first piece has been read, as an editor that saves
// over it in place does.
class ChangingFile : public velmo::core::FileOperations {
public:
    explicit ChangingFile(std::function<void(int descriptor)> change) : change_(std::move(change)) {}

    // Pieces of at most 1000 bytes make the 10,000-byte test file take several reads, so the
    // change falls in the middle. std::exchange empties change_ before the call, so it runs once
    // and later reads pass straight through.
    ssize_t read(int descriptor, char* data, size_t size) override {
        const ssize_t step = FileOperations::read(descriptor, data, std::min<size_t>(size, 1000));
        if (change_)
            std::exchange(change_, nullptr)(descriptor);
        return step;
    }

private:
    std::function<void(int)> change_;
};

TEST(DocumentFileReader, AFileThatChangesWhileItIsReadIsReportedNotImportedInPart) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    const QByteArray whole = QByteArray("A line of my notes.\n").repeated(500);
    // Restores the file before each case, since the previous one left it altered.
    const auto reset = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole);
        // An old time, so that any write while reading gives the file another one.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
                                     QFileDevice::FileModificationTime));
    };
    const struct {
        const char* name;
        std::function<void(int)> change;
    } cases[] = {
        {"shrinks", [&path](int) { ASSERT_TRUE(QFile::resize(path, 1500)); }},
        {"grows",
         [&path](int) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         }},
        {"is rewritten at the same size",
         [&path, &whole](int) {
             // ReadWrite does not truncate, so 10,000 bytes are overwritten in place and the size
             // alone cannot reveal the change.
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(QByteArray(whole.size(), 'x'));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Made anew for each case, because a ChangingFile is spent after its first read.
        ChangingFile changing(c.change);
        const auto read = DocumentFileReader(changing).read(path, QStringLiteral("notes.txt"), 1 << 20);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), DocumentImportError::changedWhileRead(QStringLiteral("notes.txt")));
        EXPECT_EQ(
            read.error().description(),
            QStringLiteral("\"notes.txt\" changed while it was being read. Try again once it is saved."));
    }

    reset();
    const auto read = DocumentFileReader().read(path, QStringLiteral("notes.txt"), 1 << 20);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, whole);
    // The limit is 9,999 bytes for a file of 10,000, so one byte too many is enough to be refused.
    const auto large = DocumentFileReader().read(path, QStringLiteral("notes.txt"), whole.size() - 1);
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error(), DocumentImportError::fileTooLarge(QStringLiteral("notes.txt")));
}

} // namespace
