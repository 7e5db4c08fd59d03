#pragma once

#include "Audio/SystemAudioTap.h"
#include "Live/AudioCapturing.h"

namespace velmo::core {

// The other side of a live session: a SystemAudioTap on the sound server's default output. The
// context and the scheduler outlive it.
class SystemAudioCapturing final : public AudioCapturing {
public:
    SystemAudioCapturing(PulseContext& context, Scheduler& scheduler, bool excludesOwnAudio);

    Expected<void, AudioCaptureError> start(Handler handler, InterruptionHandler interrupted) override;
    void stop() override;

private:
    SystemAudioTap tap_;
};

} // namespace velmo::core
