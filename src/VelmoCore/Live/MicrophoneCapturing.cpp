/*
 * Fits a MicrophoneCapture to the AudioCapturing interface: the configuration is fixed at
 * construction and passed along by start(), so another device or voice processing choice needs a
 * new object.
 */
#include "Live/MicrophoneCapturing.h"

namespace velmo::core {

MicrophoneCapturing::MicrophoneCapturing(PulseContext& context, Scheduler& scheduler,
                                         MicrophoneCapture::Configuration configuration)
    : capture_(context, scheduler), configuration_(std::move(configuration)) {}

Expected<void, AudioCaptureError> MicrophoneCapturing::start(Handler handler,
                                                             InterruptionHandler interrupted) {
    return capture_.start(configuration_, std::move(handler), std::move(interrupted));
}

void MicrophoneCapturing::stop() {
    capture_.stop();
}

} // namespace velmo::core
