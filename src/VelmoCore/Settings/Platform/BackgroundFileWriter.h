#pragma once

#include "Storage/AtomicFileWriter.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace velmo::core {

// Writes one file atomically (AtomicFileWriter, mode 0600, its folder created with mode 0700) on
// a worker thread of its own, so that the thread handing over the contents never waits on the
// disk. Of the contents handed over while a write runs, only the newest is written next.
// A failed write (a full disk, say) leaves the file as it was; it is logged once and the same
// contents are tried again every `retryDelay` until a write succeeds or newer contents come.
// waitUntilIdle() returns once everything handed over is on disk or has failed; the destructor
// tries failed contents once more. Every member may be called from any thread.
class BackgroundFileWriter {
public:
    explicit BackgroundFileWriter(QString path, FileOperations& operations = FileOperations::system(),
                                  std::chrono::milliseconds retryDelay = std::chrono::seconds(5));
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    void write(QByteArray contents);
    void waitUntilIdle();

private:
    void run();
    bool save(const QByteArray& contents);

    const QString path_;
    const AtomicFileWriter file_;
    const std::chrono::milliseconds retryDelay_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<QByteArray> pending_;
    // The pending contents failed to be written and wait for their next try.
    bool failing_ = false;
    // A failure was logged and no write has succeeded since.
    bool reported_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velmo::core
