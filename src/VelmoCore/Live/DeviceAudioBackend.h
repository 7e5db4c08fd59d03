#pragma once

#include "Live/LiveAudioBackend.h"

namespace velmo::core {

class PulseContext;
class Scheduler;
class SpeechRecognizer;

// The audio back-end of the application: captures on the sound server (the chosen microphone and
// the default output's monitor) and speech pipelines on the on-device recogniser. The context,
// the recogniser and the scheduler outlive the back-end and everything it makes.
class DeviceAudioBackend final : public LiveAudioBackend {
public:
    DeviceAudioBackend(PulseContext& context, SpeechRecognizer& recognizer, Scheduler& scheduler);

    std::unique_ptr<AudioCapturing> makeMicrophone(const std::optional<QString>& deviceUID,
                                                   bool voiceProcessing) override;
    std::unique_ptr<AudioCapturing> makeSystemAudioTap(bool excludesOwnAudio) override;
    std::unique_ptr<SpeechRecognizing> makeRecognizer(const QString& locale, double historySeconds) override;

private:
    PulseContext& context_;
    SpeechRecognizer& recognizer_;
    Scheduler& scheduler_;
};

} // namespace velmo::core
