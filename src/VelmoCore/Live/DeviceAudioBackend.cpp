/*
 * Builds a new capture or recogniser on each call and hands its ownership to the caller, keeping
 * no pointer to it. What it makes shares the context, recogniser and scheduler held here by
 * reference, while the warm-start store is held by shared pointer.
 */
#include "Live/DeviceAudioBackend.h"

#include "Live/MicrophoneCapturing.h"
#include "Live/PipelineRecognizing.h"
#include "Live/SystemAudioCapturing.h"
#include "Speech/CepstralMeanMemory.h"

namespace velmo::core {

DeviceAudioBackend::DeviceAudioBackend(PulseContext& context, SpeechRecognizer& recognizer,
                                       Scheduler& scheduler, std::shared_ptr<KeyValueStore> warmStarts)
    : context_(context), recognizer_(recognizer), scheduler_(scheduler), warmStarts_(std::move(warmStarts)) {}

std::unique_ptr<AudioCapturing> DeviceAudioBackend::makeMicrophone(const std::optional<QString>& deviceUID,
                                                                   bool voiceProcessing) {
    return std::make_unique<MicrophoneCapturing>(
        context_, scheduler_, MicrophoneCapture::Configuration{deviceUID, voiceProcessing});
}

std::unique_ptr<AudioCapturing> DeviceAudioBackend::makeSystemAudioTap(bool excludesOwnAudio) {
    return std::make_unique<SystemAudioCapturing>(context_, scheduler_, excludesOwnAudio);
}

std::unique_ptr<SpeechRecognizing>
DeviceAudioBackend::makeRecognizer(const QString& locale, double historySeconds, const QString& inputDevice) {
    std::optional<CepstralMeanMemory> memory;
    // With no store the optional stays empty, and the pipeline is still built, just without a
    // memory.
    if (warmStarts_) {
        // Passed without a move, because the next recogniser needs the same store.
        memory.emplace(warmStarts_, inputDevice);
    }
    return std::make_unique<PipelineRecognizing>(
        std::make_unique<SpeechPipeline>(locale, historySeconds, recognizer_, scheduler_, std::move(memory)));
}

} // namespace velmo::core
