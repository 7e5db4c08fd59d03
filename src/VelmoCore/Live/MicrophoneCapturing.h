#pragma once

#include "Audio/MicrophoneCapture.h"
#include "Live/AudioCapturing.h"

namespace velmo::core {

// The microphone of a live session: a MicrophoneCapture on the sound server with the device and
// voice processing chosen when it was made. The context and the scheduler outlive it.
class MicrophoneCapturing final : public AudioCapturing {
public:
    MicrophoneCapturing(PulseContext& context, Scheduler& scheduler,
                        MicrophoneCapture::Configuration configuration);

    Expected<void, AudioCaptureError> start(Handler handler, InterruptionHandler interrupted) override;
    void stop() override;

private:
    MicrophoneCapture capture_;
    const MicrophoneCapture::Configuration configuration_;
};

} // namespace velmo::core
