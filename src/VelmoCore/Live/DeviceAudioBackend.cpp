#include "Live/DeviceAudioBackend.h"

#include "Live/MicrophoneCapturing.h"
#include "Live/PipelineRecognizing.h"
#include "Live/SystemAudioCapturing.h"

namespace velmo::core {

DeviceAudioBackend::DeviceAudioBackend(PulseContext& context, SpeechRecognizer& recognizer,
                                       Scheduler& scheduler)
    : context_(context), recognizer_(recognizer), scheduler_(scheduler) {}

std::unique_ptr<AudioCapturing> DeviceAudioBackend::makeMicrophone(const std::optional<QString>& deviceUID,
                                                                   bool voiceProcessing) {
    return std::make_unique<MicrophoneCapturing>(
        context_, scheduler_, MicrophoneCapture::Configuration{deviceUID, voiceProcessing});
}

std::unique_ptr<AudioCapturing> DeviceAudioBackend::makeSystemAudioTap(bool excludesOwnAudio) {
    return std::make_unique<SystemAudioCapturing>(context_, scheduler_, excludesOwnAudio);
}

std::unique_ptr<SpeechRecognizing> DeviceAudioBackend::makeRecognizer(const QString& locale,
                                                                      double historySeconds) {
    return std::make_unique<PipelineRecognizing>(
        std::make_unique<SpeechPipeline>(locale, historySeconds, recognizer_, scheduler_));
}

} // namespace velmo::core
