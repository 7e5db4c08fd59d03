#pragma once

#include <QString>

namespace velmo::app {

// Shows a folder in the desktop's file manager.
class FolderOpener {
public:
    virtual ~FolderOpener() = default;

    // Whether the desktop took the request: false when nothing is there to show folders.
    virtual bool open(const QString& path) = 0;
};

} // namespace velmo::app
