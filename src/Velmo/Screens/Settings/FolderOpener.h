#pragma once

#include <QString>

namespace velmo::app {

// Shows a folder in the desktop's file manager.
class FolderOpener {
public:
    virtual ~FolderOpener() = default;

    // The desktop's own result is not reported.
    virtual void open(const QString& path) = 0;
};

} // namespace velmo::app
