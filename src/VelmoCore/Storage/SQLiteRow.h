#pragma once

#include "Storage/SQLValue.h"

#include <QLatin1String>
#include <QString>
#include <optional>
#include <string_view>

struct sqlite3_stmt;

namespace velmo::core {

// The current row of a statement being stepped, read by column position: no copy of the row
// is made, and it is valid only until the next step.
class SQLiteRow {
public:
    explicit SQLiteRow(sqlite3_stmt* statement) : statement_(statement) {}

    int columnCount() const;
    QString columnName(int column) const;
    // The position of the last column with that name in the result (a row keyed by name keeps
    // the last of equal names), or -1.
    int columnIndex(QLatin1String name) const;
    SQLValue value(int column) const;
    // The UTF-8 bytes of a text value, valid until the next step; absent for any other storage
    // class. Spares a string for values only compared.
    std::optional<std::string_view> textBytes(int column) const;

private:
    sqlite3_stmt* statement_;
};

} // namespace velmo::core
