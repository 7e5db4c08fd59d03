/*
 * Stands in for a sound source with an empty device list and captures whose start reports success.
 */
#include "Screens/Connect/SilentPreviewAudio.h"

namespace velmo::app {

namespace {

class SilentCapture final : public core::AudioCapturing {
public:
    // Both handlers are dropped, so a caller gets neither sound nor an interruption.
    core::Expected<void, core::AudioCaptureError> start(Handler, InterruptionHandler) override { return {}; }
    void stop() override {}
};

} // namespace

std::vector<core::AudioInputDevice> SilentPreviewAudio::inputDevices() {
    return {};
}

std::unique_ptr<core::AudioCapturing> SilentPreviewAudio::makeMicrophone(const std::optional<QString>&) {
    return std::make_unique<SilentCapture>();
}

} // namespace velmo::app
