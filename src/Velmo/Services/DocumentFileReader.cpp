#include "Services/DocumentFileReader.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>

namespace velmo::app {

namespace {

bool sameFile(const struct stat& before, const struct stat& after) {
    return before.st_ino == after.st_ino && before.st_size == after.st_size &&
           before.st_mtim.tv_sec == after.st_mtim.tv_sec && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

} // namespace

DocumentFileReader::DocumentFileReader(core::FileOperations& operations) : operations_(operations) {}

core::Expected<QByteArray, DocumentImportError>
DocumentFileReader::read(const QString& path, const QString& name, qint64 limit) const {
    const int descriptor = operations_.open(QFile::encodeName(path), O_RDONLY | O_CLOEXEC, 0);
    if (descriptor < 0)
        return core::Unexpected{DocumentImportError::unreadable(name)};
    struct stat before {};
    if (operations_.status(descriptor, before) != 0) {
        operations_.close(descriptor);
        return core::Unexpected{DocumentImportError::unreadable(name)};
    }
    if (before.st_size > limit) {
        operations_.close(descriptor);
        return core::Unexpected{DocumentImportError::fileTooLarge(name)};
    }
    // One byte past the measured size, so that a file that grows while it is read is caught.
    QByteArray bytes(qsizetype(before.st_size + 1), Qt::Uninitialized);
    qsizetype total = 0;
    bool failed = false;
    while (total < bytes.size()) {
        const ssize_t step = operations_.read(descriptor, bytes.data() + total, size_t(bytes.size() - total));
        if (step > 0)
            total += step;
        else if (step == 0)
            break;
        else if (errno != EINTR) {
            failed = true;
            break;
        }
    }
    struct stat after {};
    failed = operations_.status(descriptor, after) != 0 || failed;
    operations_.close(descriptor);
    if (failed)
        return core::Unexpected{DocumentImportError::unreadable(name)};
    if (!sameFile(before, after) || total != before.st_size)
        return core::Unexpected{DocumentImportError::changedWhileRead(name)};
    bytes.truncate(total);
    return bytes;
}

} // namespace velmo::app
