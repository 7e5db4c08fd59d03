#pragma once

#include "Components/SettingRow.h"

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class ToggleSwitch;
// The preference to keep the application's windows out of screen sharing, shown but not changeable:
// X11 cannot honour it. The symbol follows the preference.
class ScreenSharingRow final : public SettingRow {
    Q_OBJECT

public:
    explicit ScreenSharingRow(core::AppSettings& settings, QWidget* parent = nullptr);

    ToggleSwitch* hideSwitch() const { return switch_; }

private:
    void refresh();

    core::AppSettings& settings_;
    ToggleSwitch* switch_;
};

} // namespace velmo::app
