#pragma once

#include <QString>
#include <QUuid>

namespace velmo::app {

// The transient message strip of the main window. Every banner has a new id, so showing the same
// text twice is still a new banner.
struct Banner {
    QUuid id;
    QString text;
    // Drawn as an error and kept longer.
    bool isError = false;

    bool operator==(const Banner&) const = default;
};

} // namespace velmo::app
