#pragma once

#include "Live/AudioCapturing.h"
#include "Live/SpeechRecognizing.h"

#include <QString>
#include <memory>
#include <optional>

namespace velmo::core {

// Makes the captures and recognisers of a live session's two sources: the sound server and the
// on-device recogniser in the application, fakes in tests. Called on the main thread; every call
// makes a new object that nothing else holds.
class LiveAudioBackend {
public:
    virtual ~LiveAudioBackend() = default;

    // `deviceUID` absent: the system's default input.
    virtual std::unique_ptr<AudioCapturing> makeMicrophone(const std::optional<QString>& deviceUID,
                                                           bool voiceProcessing) = 0;
    virtual std::unique_ptr<AudioCapturing> makeSystemAudioTap(bool excludesOwnAudio) = 0;
    // 0 history seconds keeps no audio. `inputDevice` names where the audio comes from, so that
    // each input starts its recogniser from what that input sounded like last time.
    virtual std::unique_ptr<SpeechRecognizing> makeRecognizer(const QString& locale, double historySeconds,
                                                              const QString& inputDevice) = 0;
};

} // namespace velmo::core
