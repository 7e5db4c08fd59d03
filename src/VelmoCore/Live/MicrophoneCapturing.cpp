#include "Live/MicrophoneCapturing.h"

namespace velmo::core {

MicrophoneCapturing::MicrophoneCapturing(PulseContext& context, Scheduler& scheduler,
                                         MicrophoneCapture::Configuration configuration)
    : capture_(context, scheduler), configuration_(std::move(configuration)) {}

Expected<void, AudioCaptureError> MicrophoneCapturing::start(Handler handler,
                                                             InterruptionHandler interrupted) {
    // The capture also reports when it resumes; the source has let it go by then.
    return capture_.start(
        configuration_, std::move(handler),
        [interrupted = std::move(interrupted)](const std::optional<AudioCaptureError>& error) {
            if (error && interrupted) {
                interrupted(*error);
            }
        });
}

void MicrophoneCapturing::stop() {
    capture_.stop();
}

} // namespace velmo::core
