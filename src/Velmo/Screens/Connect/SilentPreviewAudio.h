#pragma once

#include "Screens/Connect/PreviewAudio.h"

namespace velmo::app {

// No microphones to pick, and captures that start and never deliver: for pictures of the page and
// for machines without a sound server.
class SilentPreviewAudio final : public PreviewAudio {
public:
    std::vector<core::AudioInputDevice> inputDevices() override;
    std::unique_ptr<core::AudioCapturing> makeMicrophone(const std::optional<QString>& deviceUID) override;
};

} // namespace velmo::app
