#pragma once

#include <Storage/FileOperations.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>

namespace velmo::test {

// The system calls of a file write, of which the one named fails with `error` (ENOSPC: a full
// disk) for the next `failures` calls. A write that fails first writes half of what it was given,
// as a disk that fills up in the middle of a file does.
class FailingFileOperations : public core::FileOperations {
public:
    enum class Call { open, write, sync, close, rename };

    explicit FailingFileOperations(Call failing, int failures = 1 << 30, int error = ENOSPC)
        : failing_(failing), failures_(failures), error_(error) {}

    int open(const QByteArray& path, int flags, mode_t mode) override {
        // Opening the folder, to flush it, is no part of writing the file.
        if ((flags & O_DIRECTORY) == 0 && fails(Call::open))
            return -1;
        return FileOperations::open(path, flags, mode);
    }
    ssize_t write(int descriptor, const char* data, size_t size) override {
        if (fails(Call::write)) {
            FileOperations::write(descriptor, data, size / 2);
            return -1;
        }
        return FileOperations::write(descriptor, data, size);
    }
    int sync(int descriptor) override { return fails(Call::sync) ? -1 : FileOperations::sync(descriptor); }
    int close(int descriptor) override {
        const int closed = FileOperations::close(descriptor);
        return fails(Call::close) ? -1 : closed;
    }
    int rename(const QByteArray& from, const QByteArray& to) override {
        return fails(Call::rename) ? -1 : FileOperations::rename(from, to);
    }

    int failed() const { return failed_; }

private:
    bool fails(Call call) {
        if (call != failing_ || failures_ <= 0)
            return false;
        --failures_;
        ++failed_;
        errno = error_;
        return true;
    }

    const Call failing_;
    std::atomic<int> failures_;
    std::atomic<int> failed_ = 0;
    const int error_;
};

} // namespace velmo::test
