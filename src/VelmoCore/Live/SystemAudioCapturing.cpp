#include "Live/SystemAudioCapturing.h"

namespace velmo::core {

SystemAudioCapturing::SystemAudioCapturing(PulseContext& context, Scheduler& scheduler, bool excludesOwnAudio)
    : tap_(context, scheduler, excludesOwnAudio) {}

Expected<void, AudioCaptureError> SystemAudioCapturing::start(Handler handler,
                                                              InterruptionHandler interrupted) {
    // The tap also reports when it resumes; the source has let it go by then.
    return tap_.start(std::move(handler),
                      [interrupted = std::move(interrupted)](const std::optional<AudioCaptureError>& error) {
                          if (error && interrupted) {
                              interrupted(*error);
                          }
                      });
}

void SystemAudioCapturing::stop() {
    tap_.stop();
}

} // namespace velmo::core
