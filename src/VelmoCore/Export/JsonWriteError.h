#pragma once

#include <QString>

namespace velmo::core {

// Why a JSON value could not be written: where (a JSON pointer such as "/messages/2/createdAt",
// empty for the value as a whole) and what is wrong there.
struct JsonWriteError {
    enum class Reason {
        // NaN or an infinity: JSON has no form for them.
        nonFiniteNumber,
        // A key or a string that is not well-formed UTF-8.
        invalidText,
        // A binary or discarded value.
        unsupportedValue,
    };

    Reason reason{};
    QString path;

    QString description() const;

    bool operator==(const JsonWriteError&) const = default;
};

} // namespace velmo::core
