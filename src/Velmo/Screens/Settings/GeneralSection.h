#pragma once

#include "Screens/Settings/SettingsSection.h"

#include <functional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class SegmentedPicker;
class ToggleSwitch;

// The window's theme, screen-share hiding, meeting detection, the taskbar entry, the tray icon
// and quitting.
class GeneralSection final : public SettingsSection {
    Q_OBJECT

public:
    GeneralSection(core::AppSettings& settings, bool trayAvailable, std::function<void()> quit,
                   QWidget* parent = nullptr);

private:
    SegmentedPicker* appearance_;
    ToggleSwitch* hideFromSharing_;
    ToggleSwitch* meetings_;
    ToggleSwitch* taskbar_;
    ToggleSwitch* tray_;
};

} // namespace velmo::app
