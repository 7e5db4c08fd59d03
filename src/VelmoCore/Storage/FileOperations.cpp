/*
 * Forwards each virtual call unchanged to its system call, so results and errno reach the caller
 * as they are. Short transfers and interrupted calls are not retried here.
 */
#include "Storage/FileOperations.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace velmo::core {

int FileOperations::open(const QByteArray& path, int flags, mode_t mode) {
    return ::open(path.constData(), flags, mode);
}

ssize_t FileOperations::read(int descriptor, char* data, size_t size) {
    return ::read(descriptor, data, size);
}

int FileOperations::status(int descriptor, struct stat& status) {
    return ::fstat(descriptor, &status);
}

ssize_t FileOperations::write(int descriptor, const char* data, size_t size) {
    return ::write(descriptor, data, size);
}

int FileOperations::sync(int descriptor) {
    return ::fsync(descriptor);
}

int FileOperations::close(int descriptor) {
    return ::close(descriptor);
}

int FileOperations::rename(const QByteArray& from, const QByteArray& to) {
    return std::rename(from.constData(), to.constData());
}

// unlink removes files and links but not folders.
int FileOperations::remove(const QByteArray& path) {
    return ::unlink(path.constData());
}

FileOperations& FileOperations::system() {
    // Built on first use, once even if several threads arrive together; it has no data members, so
    // sharing it needs no lock.
    static FileOperations operations;
    return operations;
}

} // namespace velmo::core
