#pragma once

#include <QByteArray>
#include <sys/stat.h>
#include <sys/types.h>

namespace velmo::core {

// The system calls by which a file is read, or written and put in place. A test gives a reader or
// writer one that fails the way a full disk or a broken medium does, or changes the file under
// it; a failing call returns -1 and sets errno.
class FileOperations {
public:
    virtual ~FileOperations() = default;

    virtual int open(const QByteArray& path, int flags, mode_t mode);
    virtual ssize_t read(int descriptor, char* data, size_t size);
    virtual ssize_t write(int descriptor, const char* data, size_t size);
    virtual int status(int descriptor, struct stat& status);
    virtual int sync(int descriptor);
    virtual int close(int descriptor);
    virtual int rename(const QByteArray& from, const QByteArray& to);
    virtual int remove(const QByteArray& path);

    // The plain system calls; shared by all threads.
    static FileOperations& system();
};

} // namespace velmo::core
