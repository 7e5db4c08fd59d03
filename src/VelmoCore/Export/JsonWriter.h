#pragma once

#include "Export/JsonWriteError.h"
#include "Runtime/Expected.h"

#include <QByteArray>
#include <nlohmann/json_fwd.hpp>

namespace velmo::core {

// Writes JSON in the one exact layout that exports and reports share:
//
//   {
//     "key" : [
//       1,
//       "a/b"
//     ],
//     "other" : {}
//   }
//
// Two-space indentation, a space on each side of the colon, keys sorted by code point at every
// level, "/" and non-ASCII text written as they are (UTF-8), control characters escaped, empty
// arrays and objects as "[]" and "{}", no final line break. Integral floating-point values are
// written without a fraction. Total: a value with no JSON form gives an error, never partial text.
class JsonWriter {
public:
    JsonWriter() = delete;

    static Expected<QByteArray, JsonWriteError> write(const nlohmann::json& value);
};

} // namespace velmo::core
