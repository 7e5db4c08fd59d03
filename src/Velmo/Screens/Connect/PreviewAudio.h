#pragma once

#include "Audio/AudioInputDevice.h"
#include "Live/AudioCapturing.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::app {

// What the connect step needs of the sound server: the microphones to pick from and a capture of
// one of them for the level meter. Called on the main thread.
class PreviewAudio {
public:
    virtual ~PreviewAudio() = default;

    virtual std::vector<core::AudioInputDevice> inputDevices() = 0;
    // A capture without voice processing; `deviceUID` absent: the system's default input.
    virtual std::unique_ptr<core::AudioCapturing> makeMicrophone(const std::optional<QString>& deviceUID) = 0;
};

} // namespace velmo::app
