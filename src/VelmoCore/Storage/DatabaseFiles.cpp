/*
 * Prepares the place on disk for a database with plain system calls, keeping what it creates
 * private to the user. A former database is copied journal first and main file last, because a
 * target main file is what makes later calls skip the copy. Each file passes through a ".partial"
 * name, so a final name appears only once its content is complete and flushed. Errors carry
 * errno's text, which has to be taken before another system call replaces it.
 */
#include "Storage/DatabaseFiles.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::core {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A single write may take only part of the buffer, so the loop goes on from where it stopped. On
// false, errno still holds the cause for the caller.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Flushes the folder entry, without which a rename could be lost in a power cut. Best effort:
// failures are ignored.
void syncFolderOf(const QString& path) {
    Descriptor folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

} // namespace

Expected<void, FileSystemError> DatabaseFiles::createFolder(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Starts past the root slash. For "/a/b" the first slash found is at 2, giving "/a"; then none
    // is found, giving "/a/b" and the end of the loop.
    qsizetype next = 1;
    while (true) {
        const qsizetype slash = absolute.indexOf(QLatin1Char('/'), next);
        const QString prefix = slash < 0 ? absolute : absolute.left(slash);
        if (!prefix.isEmpty() && ::mkdir(QFile::encodeName(prefix).constData(), 0700) != 0 && errno != EEXIST)
            return Unexpected{
                FileSystemError{QStringLiteral("create the folder"), prefix, systemReason(errno)}};
        if (slash < 0)
            break;
        next = slash + 1;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the end result is
    // checked.
    if (!QFileInfo(absolute).isDir())
        return Unexpected{
            FileSystemError{QStringLiteral("create the folder"), absolute, QStringLiteral("Not a folder")}};
    return {};
}

void DatabaseFiles::createPrivateFile(const QString& path) {
    // O_EXCL leaves an existing file untouched, content and mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

Expected<void, FileSystemError> DatabaseFiles::copyFormerDatabase(const QString& formerPath,
                                                                  const QString& targetPath) {
    if (exists(targetPath) || !exists(formerPath))
        return {};
    for (const QString& suffix : {QStringLiteral("-wal"), QString()}) {
        if (!exists(formerPath + suffix))
            continue;
        ::unlink(QFile::encodeName(targetPath + suffix).constData());
        if (auto copied = copyFile(formerPath + suffix, targetPath + suffix); !copied)
            return copied;
    }
    syncFolderOf(targetPath);
    return {};
}

Expected<void, FileSystemError> DatabaseFiles::copyFile(const QString& from, const QString& to) {
    const QString partial = to + QStringLiteral(".partial");
    auto failure = [&] {
        // Saved first, since unlink may overwrite errno.
        const int error = errno;
        ::unlink(QFile::encodeName(partial).constData());
        return Unexpected{
            FileSystemError{QStringLiteral("copy the former database to"), to, systemReason(error)}};
    };

    Descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return Unexpected{
            FileSystemError{QStringLiteral("read the former database"), from, systemReason(errno)}};
    // A leftover from an interrupted copy is replaced; the private mode is set even then.
    Descriptor target(::open(QFile::encodeName(partial).constData(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (target.get() < 0 || ::fchmod(target.get(), 0600) != 0)
        return failure();

    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(source.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failure();
        if (count == 0)
            break;
        if (!writeAll(target.get(), buffer, count))
            return failure();
    }
    // release() hands the descriptor over, so the destructor does not close it a second time. A
    // late write error can surface in either call, hence both are checked before the rename.
    if (::fsync(target.get()) != 0 || ::close(target.release()) != 0)
        return failure();
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) != 0)
        return failure();
    return {};
}

} // namespace velmo::core
