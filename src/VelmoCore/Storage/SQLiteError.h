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

    bool operator==(const SQLiteError&) const = default;
};

} // namespace velmo::core
