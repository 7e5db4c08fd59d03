/*
 * Reads the current row of a stepped SQLite statement straight from the library's column
 * functions, so nothing is cached between calls. value() picks its accessor from the column's
 * storage class and builds an SQLValue, while textBytes() exposes SQLite's own buffer. In both,
 * the storage class is asked for before a value is fetched, because SQLite leaves the reported
 * type undefined once a conversion has happened.
 */
#include "Storage/SQLiteRow.h"

#include <cstring>
#include <sqlite3.h>

namespace velmo::core {

namespace {

// By length, not up to a NUL: text may hold U+0000.
QString columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The byte count is read after sqlite3_column_text, which settles the value as UTF-8.
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

int SQLiteRow::columnCount() const {
    return sqlite3_column_count(statement_);
}

QString SQLiteRow::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

int SQLiteRow::columnIndex(QLatin1String name) const {
    // Searching from the end makes the last duplicate win: with columns id, name, id, asking for
    // "id" gives 2.
    for (int column = columnCount() - 1; column >= 0; --column) {
        const char* found = sqlite3_column_name(statement_, column);
        if (found != nullptr && std::strlen(found) == static_cast<std::size_t>(name.size()) &&
            std::memcmp(found, name.data(), static_cast<std::size_t>(name.size())) == 0)
            return column;
    }
    return -1;
}

SQLValue SQLiteRow::value(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return SQLValue::integer(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
        return SQLValue::real(sqlite3_column_double(statement_, column));
    case SQLITE_TEXT:
        // A null pointer for a TEXT column means SQLite could not allocate the text, so the result
        // is a null value instead of an empty text.
        if (sqlite3_column_text(statement_, column) == nullptr)
            return SQLValue::null();
        return SQLValue::text(columnText(statement_, column));
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        // SQLite returns a null pointer for a zero-length blob, and the value must stay a blob and
        // not become null.
        if (bytes == nullptr || size == 0)
            return SQLValue::blob(QByteArray());
        return SQLValue::blob(QByteArray(static_cast<const char*>(bytes), size));
    }
    default:
        return SQLValue::null();
    }
}

std::optional<std::string_view> SQLiteRow::textBytes(int column) const {
    if (sqlite3_column_type(statement_, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (text == nullptr)
        return std::nullopt;
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

} // namespace velmo::core
