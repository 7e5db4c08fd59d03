#pragma once

#include <QString>

namespace velmo::app {

// Why a snapshot, or the whole snapshot run, could not be made.
struct SnapshotError {
    QString message;
    QString description() const { return message; }
};

} // namespace velmo::app
