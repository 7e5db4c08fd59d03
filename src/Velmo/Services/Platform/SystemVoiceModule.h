#pragma once

#include "Services/SystemVoice.h"

#include <QByteArray>
#include <atomic>

namespace velmo::app {

// fliteSpeech and espeakSpeech in the module libtalkzaffo-voice.so, loaded on the first rendering,
// so that the program does not load the speech synthesisers at every start. Nothing is rendered
// when the module cannot be loaded.
class SystemVoiceModule {
public:
    SystemVoiceModule() = delete;

    static SystemVoice::Result flite(const QString& text, const std::atomic<bool>& cancelled);
    static SystemVoice::Result espeak(const QString& text, const QByteArray& language,
                                      const std::atomic<bool>& cancelled);

    // The functions the module exports under `fliteEntryName` and `espeakEntryName`. They are C
    // functions, found by name, so the speech comes back through a parameter.
    using FliteEntry = void (*)(const QString& text, const std::atomic<bool>& cancelled,
                                SystemVoice::Result& speech);
    using EspeakEntry = void (*)(const QString& text, const QByteArray& language,
                                 const std::atomic<bool>& cancelled, SystemVoice::Result& speech);
    static constexpr const char* fliteEntryName = "talkzaffo_flite_speech";
    static constexpr const char* espeakEntryName = "talkzaffo_espeak_speech";
};

} // namespace velmo::app
