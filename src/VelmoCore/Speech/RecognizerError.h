#pragma once

#include <QString>

namespace velmo::core {

// A failure reported by a speech recogniser back-end, in its own words.
struct RecognizerError {
    QString message;

    QString description() const { return message; }

    bool operator==(const RecognizerError&) const = default;
};

} // namespace velmo::core
