#pragma once

#include "Model/BuildVersion.h"
#include "Screens/Settings/FolderOpener.h"

#include <Audio/AudioInputDevice.h>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::app {

// What the settings screen needs from the desktop and the build, handed in so that the screen
// runs the same over fakes.
struct SettingsEnvironment {
    // Whether the desktop shows tray icons (QSystemTrayIcon::isSystemTrayAvailable()).
    bool trayAvailable = false;
    std::shared_ptr<FolderOpener> folders;
    // The microphones to offer, read each time the page is shown.
    std::function<std::vector<core::AudioInputDevice>()> inputDevices;
    // Quits the application the way its menu does.
    std::function<void()> quit;
    // The build's version; none in a development build.
    std::optional<QString> version = buildVersion();
};

} // namespace velmo::app
