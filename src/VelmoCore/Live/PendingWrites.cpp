/*
 * Runs database writes and keeps those that fail, so they can be tried again in order. write()
 * tries at once and, on success, goes on to whatever still waits; summary() puts the remainder
 * into a sentence.
 */
#include "Live/PendingWrites.h"

#include <QStringList>
#include <algorithm>

namespace velmo::core {

namespace {

QString counted(qsizetype count, const char* one, const char* many) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

Expected<void, SQLiteError> PendingWrites::write(Record record, const QString& id, Write write) {
    auto written = write();
    const auto found = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& waiting) {
        return waiting.record == record && waiting.id == id;
    });
    if (!written) {
        lastError_ = written.error();
        if (found != waiting_.end()) {
            // The newer write takes the older one's place in the queue, so one record never waits
            // twice.
            found->write = std::move(write);
        } else {
            waiting_.push_back({record, id, std::move(write)});
        }
        return written;
    }
    if (found != waiting_.end()) {
        // This older write would put outdated data over what has just been stored if retry() ran
        // it.
        waiting_.erase(found);
    }
    // A success is the cue to try the rest, so an error returned from here can belong to another
    // record.
    return retry();
}

Expected<void, SQLiteError> PendingWrites::retry() {
    // Stops at the first failure and keeps that write and those behind it in their order.
    while (!waiting_.empty()) {
        if (auto written = waiting_.front().write(); !written) {
            lastError_ = written.error();
            return written;
        }
        waiting_.erase(waiting_.begin());
    }
    lastError_.reset();
    return {};
}

void PendingWrites::discard(Record record, const QString& id) {
    std::erase_if(waiting_,
                  [&](const Waiting& waiting) { return waiting.record == record && waiting.id == id; });
}

void PendingWrites::discardAll(Record record) {
    std::erase_if(waiting_, [&](const Waiting& waiting) { return waiting.record == record; });
}

qsizetype PendingWrites::count(Record record) const {
    return std::count_if(waiting_.begin(), waiting_.end(),
                         [&](const Waiting& waiting) { return waiting.record == record; });
}

QString PendingWrites::summary() const {
    if (waiting_.empty()) {
        return {};
    }
    QStringList parts;
    const auto lines = count(Record::transcriptLine);
    const auto answers = count(Record::answer);
    if (lines > 0) {
        parts.append(counted(lines, "transcript line", "transcript lines"));
    }
    if (answers > 0) {
        parts.append(counted(answers, "answer", "answers"));
    }
    if (count(Record::session) > 0) {
        parts.append(QStringLiteral("the session's details"));
    }
    // "1 answer" alone takes "is"; the session's details, or one line together with one answer,
    // take "are".
    const bool one = parts.size() == 1 && lines + answers == 1;
    // Three parts read like "2 transcript lines, 1 answer and the session's details".
    QString text = parts.size() == 1 ? parts.front()
                                     : parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) +
                                           QStringLiteral(" and ") + parts.back();
    text += one ? QStringLiteral(" is not saved yet: ") : QStringLiteral(" are not saved yet: ");
    // Set by every failure that left something waiting.
    text += lastError_->reason();
    text[0] = text[0].toUpper();
    return text;
}

} // namespace velmo::core
