/*
 * Reads a whole regular file and checks that it stayed the same meanwhile. The constructor opens
 * it and takes a stamp; `read()` collects the bytes and compares their count and a second stamp
 * with the first. A failed open shows only in `read()`, as a missing stamp.
 */
#include "Services/DocumentFileReader.h"

#include "Services/ImportLimits.h"

#include <sys/stat.h>

namespace velmo::app {

using core::Unexpected;

DocumentFileReader::DocumentFileReader(const QString& path) : file_(path) {
    if (file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        opened_ = stamp();
    }
}

std::optional<DocumentFileReader::Stamp> DocumentFileReader::stamp() const {
    struct stat status {};
    // Asks about the open handle, not the path, so replacing the file at that path does not mix
    // two files. Directories, pipes and devices get no stamp.
    if (fstat(file_.handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    constexpr qint64 billion = 1000000000;
    return Stamp{qint64(status.st_size), qint64(status.st_mtim.tv_sec) * billion + status.st_mtim.tv_nsec,
                 qint64(status.st_ctim.tv_sec) * billion + status.st_ctim.tv_nsec};
}

core::Expected<QByteArray, DocumentFileReader::Failure>
DocumentFileReader::read(const std::atomic<bool>& cancelled) {
    if (!opened_) {
        return Unexpected{Failure::unreadable};
    }
    if (opened_->size > ImportLimits::maximumFileBytes) {
        return Unexpected{Failure::tooLarge};
    }
    constexpr qint64 pieceBytes = 1024 * 1024;
    QByteArray bytes;
    bytes.reserve(qsizetype(opened_->size));
    for (;;) {
        if (cancelled) {
            return Unexpected{Failure::cancelled};
        }
        const qsizetype start = bytes.size();
        bytes.resize(start + pieceBytes);
        const qint64 read = file_.read(bytes.data() + start, pieceBytes);
        if (read < 0) {
            return Unexpected{Failure::unreadable};
        }
        bytes.resize(start + qsizetype(read));
        // The file may have grown since it was stamped, so the limit is checked again after each
        // piece.
        if (bytes.size() > ImportLimits::maximumFileBytes) {
            return Unexpected{Failure::tooLarge};
        }
        if (read == 0) {
            break;
        }
    }
    // A second stamp that fails is empty, which differs from `opened_` and so counts as changed
    // too.
    if (bytes.size() != opened_->size || stamp() != opened_) {
        return Unexpected{Failure::changed};
    }
    return bytes;
}

} // namespace velmo::app
