/*
 * Carries the bytes through a fixed chain: open a uniquely named neighbour of the target, write,
 * sync, close, rename. One `error` value links the steps: the first failure is kept, later steps
 * are skipped except the close, and the neighbour is then removed. Calls on descriptors go through
 * the injected `FileOperations`, held by reference, so it must outlive the writer.
 */
#include "Storage/AtomicFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace velmo::core {

namespace {

FileSystemError failure(const QString& path, int error) {
    return FileSystemError{QStringLiteral("save"), path, QString::fromLocal8Bit(std::strerror(error))};
}

} // namespace

AtomicFileWriter::AtomicFileWriter(FileOperations& operations) : operations_(operations) {}

Expected<void, FileSystemError> AtomicFileWriter::write(const QString& path, const QByteArray& contents,
                                                        mode_t mode) const {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    const QByteArray finalName = QFile::encodeName(target);

    QByteArray temporaryName;
    int descriptor = -1;
    // `O_EXCL` refuses a name already in use, so `EEXIST` draws a new suffix, at most 16 times;
    // another error ends the save at once.
    for (int attempt = 0; descriptor < 0 && attempt < 16; ++attempt) {
        temporaryName = finalName + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        descriptor = operations_.open(temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor < 0 && errno != EEXIST)
            return Unexpected{failure(path, errno)};
    }
    if (descriptor < 0)
        return Unexpected{failure(path, EEXIST)};

    int error = 0;
    // A write may take only part: of 10 bytes a step of 4 leaves 6 for the next call. `EINTR`
    // retries the same range, and a step of 0 becomes an error so the loop can't spin.
    for (qsizetype written = 0; written < contents.size() && error == 0;) {
        const ssize_t step = operations_.write(descriptor, contents.constData() + written,
                                               static_cast<size_t>(contents.size() - written));
        if (step > 0)
            written += step;
        else if (step == 0)
            error = ENOSPC;
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0 && operations_.sync(descriptor) != 0)
        error = errno;
    // Some file systems report a failed write only when the file is closed.
    if (operations_.close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && operations_.rename(temporaryName, finalName) != 0)
        error = errno;
    if (error != 0) {
        operations_.remove(temporaryName);
        return Unexpected{failure(path, error)};
    }
    // The rename itself reaches the disk with its folder; the contents are complete either way.
    const int folder = operations_.open(QFile::encodeName(QFileInfo(target).absolutePath()),
                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    // The rename has already taken effect, so these results don't change the outcome.
    if (folder >= 0) {
        operations_.sync(folder);
        operations_.close(folder);
    }
    return {};
}

} // namespace velmo::core
