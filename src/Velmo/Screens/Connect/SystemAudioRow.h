#pragma once

#include "Components/SettingRow.h"

class QPushButton;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class ToggleSwitch;
class Permissions;
class SpinnerButton;
class StatusLabel;

// The other side's audio: while it is captured, the outcome of the last check (a way to the sound
// settings after a failed one) and the check's button; then the switch that captures it.
class SystemAudioRow final : public SettingRow {
    Q_OBJECT

public:
    static inline const QString testHelp =
        QStringLiteral("Plays a short tone and checks that TalkZaffo can hear it.");

    SystemAudioRow(core::AppSettings& settings, Permissions& permissions, QWidget* parent = nullptr);

    QPushButton* openSettingsButton() const { return openSettings_; }
    StatusLabel* allowedLabel() const { return allowed_; }
    SpinnerButton* testButton() const { return test_; }
    ToggleSwitch* useSwitch() const { return switch_; }

private:
    void refresh();

    core::AppSettings& settings_;
    Permissions& permissions_;
    QPushButton* openSettings_;
    StatusLabel* allowed_;
    SpinnerButton* test_;
    ToggleSwitch* switch_;
};

} // namespace velmo::app
