/*
 * Passes start and stop of a capture straight to the tap it owns, moving both handlers in, so a
 * failed start reports the tap's own error.
 */
#include "Live/SystemAudioCapturing.h"

namespace velmo::core {

SystemAudioCapturing::SystemAudioCapturing(PulseContext& context, Scheduler& scheduler, bool excludesOwnAudio)
    : tap_(context, scheduler, excludesOwnAudio) {}

Expected<void, AudioCaptureError> SystemAudioCapturing::start(Handler handler,
                                                              InterruptionHandler interrupted) {
    return tap_.start(std::move(handler), std::move(interrupted));
}

void SystemAudioCapturing::stop() {
    tap_.stop();
}

} // namespace velmo::core
