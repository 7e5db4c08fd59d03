#pragma once

#include "Live/LiveAudioBackend.h"

#include <memory>

namespace velmo::core {

class KeyValueStore;
class PulseContext;
class Scheduler;
class SpeechRecognizer;

// The audio back-end of the application: captures on the sound server (the chosen microphone and
// the default output's monitor) and speech pipelines on the on-device recogniser. The context,
// the recogniser and the scheduler outlive the back-end and everything it makes. Each input's
// last normalisation estimate is kept in `warmStarts` (the preferences); without it every
// recogniser starts cold.
class DeviceAudioBackend final : public LiveAudioBackend {
public:
    DeviceAudioBackend(PulseContext& context, SpeechRecognizer& recognizer, Scheduler& scheduler,
                       std::shared_ptr<KeyValueStore> warmStarts = nullptr);

    std::unique_ptr<AudioCapturing> makeMicrophone(const std::optional<QString>& deviceUID,
                                                   bool voiceProcessing) override;
    std::unique_ptr<AudioCapturing> makeSystemAudioTap(bool excludesOwnAudio) override;
    std::unique_ptr<SpeechRecognizing> makeRecognizer(const QString& locale, double historySeconds,
                                                      const QString& inputDevice) override;

private:
    PulseContext& context_;
    SpeechRecognizer& recognizer_;
    Scheduler& scheduler_;
    std::shared_ptr<KeyValueStore> warmStarts_;
};

} // namespace velmo::core
