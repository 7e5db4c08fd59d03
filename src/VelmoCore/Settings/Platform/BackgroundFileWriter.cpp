#include "Settings/Platform/BackgroundFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>
#include <sys/stat.h>

namespace velmo::core {

BackgroundFileWriter::BackgroundFileWriter(QString path)
    : path_(std::move(path)), thread_([this] { run(); }) {}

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
    }
    changed_.notify_all();
}

void BackgroundFileWriter::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void BackgroundFileWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) {
            return;
        }
        const QByteArray contents = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        save(contents);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

bool BackgroundFileWriter::save(const QByteArray& contents) const {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QFileInfo::exists(folder) &&
        (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
         !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))) {
        qWarning().noquote() << "cannot create the folder of" << path_;
        return false;
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        qWarning().noquote() << "cannot write" << path_ << file.errorString();
        return false;
    }
    file.write(contents);
    if (!file.commit()) {
        qWarning().noquote() << "cannot save" << path_ << file.errorString();
        return false;
    }
    return true;
}

} // namespace velmo::core
