#pragma once

#include "Screens/Settings/FolderOpener.h"

namespace velmo::app {

// Opens the folder through the desktop's handler for local folders.
class DesktopFolderOpener final : public FolderOpener {
public:
    bool open(const QString& path) override;
};

} // namespace velmo::app
