#pragma once

#include "Runtime/Expected.h"
#include "Storage/SQLiteError.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace velmo::core {

// The records of a live session that the store refused (a full disk, most often), kept in memory
// and written again: after every write that succeeds, and when asked at the end. A newer write of
// a record replaces the one waiting for it, so the store always gets the latest version. Main
// thread only.
class PendingWrites {
public:
    enum class Record { transcriptLine, answer, session };
    using Write = std::function<Expected<void, SQLiteError>()>;

    // Runs the write. When it fails it waits under (record, id); when it succeeds, what waits is
    // written again. The result is the first failure, or success when everything is stored.
    Expected<void, SQLiteError> write(Record record, const QString& id, Write write);
    // Writes again what waits, in the order it first failed, until one fails.
    Expected<void, SQLiteError> retry();
    // The record was deleted or is no longer wanted: its waiting write is dropped.
    void discard(Record record, const QString& id);
    void discardAll(Record record);

    bool isEmpty() const { return waiting_.empty(); }
    qsizetype count(Record record) const;
    // What waits and why, for the user: "3 transcript lines are not saved yet: the disk is full";
    // empty when nothing waits.
    QString summary() const;

private:
    struct Waiting {
        Record record;
        QString id;
        Write write;
    };

    std::vector<Waiting> waiting_;
    std::optional<SQLiteError> lastError_;
};

} // namespace velmo::core
