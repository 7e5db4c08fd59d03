#pragma once

#include <QString>

namespace velmo::core {

// An input device the user can pick: on the sound server, a source that is not a monitor.
struct AudioInputDevice {
    // The source's name, which stays the same across restarts and is what settings store.
    QString uid;
    QString name;
    bool isDefault = false;

    const QString& id() const { return uid; }

    bool operator==(const AudioInputDevice&) const = default;
};

} // namespace velmo::core
