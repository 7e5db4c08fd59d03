#include "Services/Platform/EspeakSpeech.h"

#include <QByteArray>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace velmo::app {

namespace {

// The library's state is global: one rendering at a time in the process, and one initialisation.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

struct Rendering {
    const std::atomic<bool>* cancelled = nullptr;
    QByteArray pcm;
};

int onSamples(short* samples, int count, espeak_EVENT* events) {
    auto* rendering = static_cast<Rendering*>(events->user_data);
    if (samples != nullptr && count > 0) {
        rendering->pcm.append(reinterpret_cast<const char*>(samples), qsizetype(count) * 2);
    }
    // Non-zero ends the rendering.
    return rendering->cancelled->load() ? 1 : 0;
}

} // namespace

SystemVoice::Result espeakSpeech(const QString& text, const QByteArray& language,
                                 const std::atomic<bool>& cancelled) {
    const std::lock_guard lock(libraryMutex());
    static const int sampleRate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (sampleRate <= 0) {
        return std::nullopt;
    }
    // The voice is global too, so every rendering sets its own; an unknown language keeps the last one.
    espeak_VOICE voice{};
    voice.languages = language.constData();
    espeak_SetVoiceByProperties(&voice);
    espeak_SetSynthCallback(&onSamples);
    Rendering rendering{&cancelled, {}};
    const QByteArray utf8 = text.toUtf8();
    const espeak_ERROR error = espeak_Synth(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER,
                                            0, espeakCHARS_UTF8, nullptr, &rendering);
    if (error != EE_OK || cancelled) {
        return std::nullopt;
    }
    return core::SynthesizedSpeech{std::move(rendering.pcm), sampleRate};
}

} // namespace velmo::app
