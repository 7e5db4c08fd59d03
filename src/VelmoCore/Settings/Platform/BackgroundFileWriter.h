#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace velmo::core {

// Writes one file atomically (QSaveFile, mode 0600, its folder created with mode 0700) on a
// worker thread of its own, so that the thread handing over the contents never waits on the
// disk. Of the contents handed over while a write runs, only the newest is written next.
// waitUntilIdle() and the destructor return once everything handed over is on disk (or failed,
// which is logged). Every member may be called from any thread.
class BackgroundFileWriter {
public:
    explicit BackgroundFileWriter(QString path);
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    void write(QByteArray contents);
    void waitUntilIdle();

private:
    void run();
    bool save(const QByteArray& contents) const;

    const QString path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<QByteArray> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velmo::core
