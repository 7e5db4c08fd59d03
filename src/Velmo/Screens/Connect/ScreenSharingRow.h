#pragma once

#include "Components/SettingRow.h"

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class ToggleSwitch;
// Whether the application's windows are kept out of screen sharing; symbol and caption follow it.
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
