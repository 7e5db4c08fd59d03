#pragma once

#include "Overlay/MenuButton.h"

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class InputDeviceList;

// The chevron beside the audio-source buttons that picks the input device: "System default",
// then the sound server's input devices, the current choice checked. Choosing one restarts the
// microphone with it (unless it is off). The device list is refreshed, off the main thread,
// whenever the button is shown and whenever the microphone's state changes; the menu shows the
// list as last fetched.
class MicrophoneMenu : public MenuButton {
    Q_OBJECT

public:
    MicrophoneMenu(core::LiveSession& live, const core::AppSettings& settings, InputDeviceList& devices,
                   QWidget* parent = nullptr);

protected:
    void fill(QMenu& menu) override;
    void showEvent(QShowEvent* event) override;

private:
    core::LiveSession& live_;
    const core::AppSettings& settings_;
    InputDeviceList& devices_;
};

} // namespace velmo::app
