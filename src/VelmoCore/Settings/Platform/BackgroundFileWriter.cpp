/*
 * Passes file contents from callers to a worker thread through a single slot, `pending_`, which
 * the mutex guards together with the flags. write() replaces the slot and wakes the worker; run()
 * empties it, saves with the lock released, and puts the contents back if the save failed and
 * nothing newer came. Callers and worker wait on the same condition variable, so each wait has its
 * own predicate and notifications go to all.
 */
#include "Settings/Platform/BackgroundFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

namespace velmo::core {

// The thread is the last member declared, so the others are constructed before run() starts using
// them.
BackgroundFileWriter::BackgroundFileWriter(QString path, FileOperations& operations,
                                           std::chrono::milliseconds retryDelay)
    : path_(std::move(path)), file_(operations), retryDelay_(retryDelay), thread_([this] { run(); }) {}

BackgroundFileWriter::~BackgroundFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundFileWriter::write(QByteArray contents) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(contents);
        // Newer contents end the wait after a failure, so they are tried at once.
        failing_ = false;
    }
    changed_.notify_all();
}

void BackgroundFileWriter::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // `pending_` is already empty while a save runs, so `writing_` has to be checked as well.
    changed_.wait(lock, [this] { return (!pending_ || failing_) && !writing_; });
}

void BackgroundFileWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        const auto ready = [this] { return (pending_ && !failing_) || stopping_; };
        if (failing_) {
            // False means the delay ran out: the failed contents are still pending and are tried
            // again below.
            if (!changed_.wait_for(lock, retryDelay_, ready))
                failing_ = false;
        } else {
            changed_.wait(lock, ready);
        }
        // With nothing pending, only `stopping_` can have ended the wait.
        if (!pending_)
            return;
        // When stopping, contents that failed before get one last try.
        failing_ = false;
        // Read before the save: if stopping begins during it, failed contents still go back and
        // get another try in the next pass.
        const bool last = stopping_;
        QByteArray contents = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        const bool saved = save(contents);
        lock.lock();
        writing_ = false;
        if (!saved && !pending_ && !last) {
            pending_ = std::move(contents);
            failing_ = true;
        }
        changed_.notify_all();
        // Contents handed over during the last save are still written before the thread ends.
        if (last && !pending_)
            return;
    }
}

bool BackgroundFileWriter::save(const QByteArray& contents) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QFileInfo::exists(folder) &&
        (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
         !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))) {
        if (!reported_)
            qWarning().noquote() << "cannot create the folder of" << path_ << "- trying again later";
        reported_ = true;
        return false;
    }
    const auto written = file_.write(path_, contents, 0600);
    if (!written) {
        if (!reported_)
            qWarning().noquote() << written.error().description()
                                 << "- the file is kept as it was, the changes stay in memory and saving is "
                                    "tried again later";
        reported_ = true;
        return false;
    }
    // Only the worker thread touches `reported_`, so it needs no lock.
    reported_ = false;
    return true;
}

} // namespace velmo::core
