// The speech synthesis module the program loads with its first rendering (see SystemVoiceModule).
#include "Services/Platform/EspeakSpeech.h"
#include "Services/Platform/FliteSpeech.h"
#include "Services/Platform/SystemVoiceModule.h"

// Exported under its plain C name for lookup at run time; the result goes into `speech`, as
// nothing is returned.
extern "C" __attribute__((visibility("default"))) void
talkzaffo_flite_speech(const QString& text, const std::atomic<bool>& cancelled,
                       velmo::app::SystemVoice::Result& speech) {
    // Lookup by name checks no types, so this ties the signature to the loader's at compile time.
    static_assert(
        std::is_same_v<decltype(&talkzaffo_flite_speech), velmo::app::SystemVoiceModule::FliteEntry>);
    speech = velmo::app::fliteSpeech(text, cancelled);
}

// Same contract as the entry above, with its own entry type because it also takes a language.
extern "C" __attribute__((visibility("default"))) void
talkzaffo_espeak_speech(const QString& text, const QByteArray& language, const std::atomic<bool>& cancelled,
                        velmo::app::SystemVoice::Result& speech) {
    static_assert(
        std::is_same_v<decltype(&talkzaffo_espeak_speech), velmo::app::SystemVoiceModule::EspeakEntry>);
    speech = velmo::app::espeakSpeech(text, language, cancelled);
}
