#include "Screens/Connect/DevicePreviewAudio.h"

#include "Audio/AudioDevices.h"
#include "Live/MicrophoneCapturing.h"

namespace velmo::app {

DevicePreviewAudio::DevicePreviewAudio(core::PulseContext& context, core::Scheduler& scheduler)
    : context_(context), scheduler_(scheduler) {}

std::vector<core::AudioInputDevice> DevicePreviewAudio::inputDevices() {
    return core::AudioDevices(context_).inputDevices();
}

std::unique_ptr<core::AudioCapturing>
DevicePreviewAudio::makeMicrophone(const std::optional<QString>& deviceUID) {
    // The meter shows the input as it is: voice processing stays off whatever the preference says.
    return std::make_unique<core::MicrophoneCapturing>(
        context_, scheduler_, core::MicrophoneCapture::Configuration{deviceUID, false});
}

} // namespace velmo::app
