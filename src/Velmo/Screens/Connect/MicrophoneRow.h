#pragma once

#include "Components/SettingRow.h"

#include <Audio/AudioInputDevice.h>
#include <vector>

class QComboBox;
class QPushButton;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class ToggleSwitch;
class LevelMeter;
class MicrophonePreview;
class Permissions;
class SettingBinding;
class TextLabel;

// The microphone: until access is there, its state and a request button; then the level meter and
// the device picker while the microphone is used, and the switch that uses it.
class MicrophoneRow final : public SettingRow {
    Q_OBJECT

public:
    static inline const QString systemDefault = QStringLiteral("System default");

    MicrophoneRow(core::AppSettings& settings, Permissions& permissions, MicrophonePreview& preview,
                  QWidget* parent = nullptr);

    // The picker's entries after "System default".
    void setDevices(const std::vector<core::AudioInputDevice>& devices);

    TextLabel* stateLabel() const { return state_; }
    QPushButton* allowButton() const { return allow_; }
    LevelMeter* meter() const { return meter_; }
    QComboBox* picker() const { return picker_; }
    ToggleSwitch* useSwitch() const { return switch_; }

private:
    void refresh();

    core::AppSettings& settings_;
    Permissions& permissions_;
    TextLabel* state_;
    QPushButton* allow_;
    LevelMeter* meter_;
    QComboBox* picker_;
    SettingBinding* storedDevice_;
    ToggleSwitch* switch_;
};

} // namespace velmo::app
