#include "Live/SystemAudioCapturing.h"

namespace velmo::core {

SystemAudioCapturing::SystemAudioCapturing(PulseContext& context, Scheduler& scheduler, bool excludesOwnAudio)
    : tap_(context, scheduler, excludesOwnAudio) {}

Expected<void, AudioCaptureError> SystemAudioCapturing::start(Handler handler) {
    return tap_.start(std::move(handler));
}

void SystemAudioCapturing::stop() {
    tap_.stop();
}

} // namespace velmo::core
