#pragma once

#include <QString>
#include <optional>

namespace velmo::core {

// The one error of the SQLite connection: the result code, the connection's message and the
// statement that failed (absent when opening failed).
struct SQLiteError {
    int code = 0;
    QString message;
    std::optional<QString> sql;

    // "SQLite error <code>: <message>", then " [<statement>]" when a statement failed.
    QString description() const;
    // The disk (or the file's size limit) left no room for the write.
    bool isDiskFull() const;
    // What went wrong in the user's words, without the statement: "the disk is full", else the
    // connection's message.
    QString reason() const;

    bool operator==(const SQLiteError&) const = default;
};

} // namespace velmo::core
