#pragma once

#include "Screens/Settings/SettingsSection.h"

#include <Audio/AudioInputDevice.h>
#include <vector>

class QComboBox;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class ButtonSpinner;
class Permissions;
class SettingBinding;
class SettingRow;
class ToggleSwitch;

// The microphone with its permission and device, the system-audio check, screenshots, and the
// two ways of handling echo.
class AudioSection final : public SettingsSection {
    Q_OBJECT

public:
    AudioSection(core::AppSettings& settings, Permissions& permissions, QWidget* parent = nullptr);

    // The devices the microphone picker offers after "System default".
    void setDevices(const std::vector<core::AudioInputDevice>& devices);

private:
    void refreshPermissions();

    Permissions& permissions_;
    std::vector<core::AudioInputDevice> devices_;
    SettingRow* microphoneRow_;
    SettingRow* systemAudioRow_;
    SettingRow* screenRow_;
    QPushButton* allowMicrophone_;
    QComboBox* microphones_;
    SettingBinding* microphone_;
    QPushButton* test_;
    ButtonSpinner* testSpinner_;
    QPushButton* openSettings_;
    QPushButton* allowScreen_;
    ToggleSwitch* suppressEcho_;
    ToggleSwitch* voiceProcessing_;
};

} // namespace velmo::app
