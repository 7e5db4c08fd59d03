#pragma once

#include <QString>

namespace velmo::core {

// Why a JSON value could not be read as a record: the key at fault (empty for the value as a
// whole) and what is wrong with it, worded to follow the key ("is missing").
struct JsonDecodeError {
    QString key;
    QString reason;

    QString description() const;

    bool operator==(const JsonDecodeError&) const = default;
};

} // namespace velmo::core
