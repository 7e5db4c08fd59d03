#pragma once

#include "Screens/Connect/PreviewAudio.h"

namespace velmo::core {
class PulseContext;
class Scheduler;
} // namespace velmo::core

namespace velmo::app {

// The sound server's sources and microphone captures. The context and the scheduler outlive it
// and every capture it makes.
class DevicePreviewAudio final : public PreviewAudio {
public:
    DevicePreviewAudio(core::PulseContext& context, core::Scheduler& scheduler);

    std::vector<core::AudioInputDevice> inputDevices() override;
    std::unique_ptr<core::AudioCapturing> makeMicrophone(const std::optional<QString>& deviceUID) override;

private:
    core::PulseContext& context_;
    core::Scheduler& scheduler_;
};

} // namespace velmo::app
