/*
 * Turns text into 16-bit samples in one blocking call, under a process-wide lock that also covers
 * loading the voice on the first call.
 */
#include "Services/Platform/FliteSpeech.h"

#include <QByteArray>
#include <flite/flite.h>
#include <mutex>

extern "C" cst_voice* register_cmu_us_slt(const char* voxdir);

namespace velmo::app {

namespace {

std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

SystemVoice::Result fliteSpeech(const QString& text, const std::atomic<bool>& cancelled) {
    const std::lock_guard lock(libraryMutex());
    static cst_voice* const voice = [] {
        flite_init();
        return register_cmu_us_slt(nullptr);
    }();
    // Read after the wait for the lock, so a line cancelled while another was rendering is not
    // started.
    if (voice == nullptr || cancelled) {
        return std::nullopt;
    }
    const QByteArray utf8 = text.toUtf8();
    cst_wave* wave = flite_text_to_wave(utf8.constData(), voice);
    if (wave == nullptr) {
        return std::nullopt;
    }
    // The samples are copied because delete_wave frees them; the size is in bytes, so 16000
    // samples make 32000.
    SystemVoice::Result speech;
    if (wave->num_channels == 1 && wave->sample_rate > 0 && wave->num_samples >= 0) {
        speech = core::SynthesizedSpeech{
            QByteArray(reinterpret_cast<const char*>(wave->samples), qsizetype(wave->num_samples) * 2),
            wave->sample_rate};
    }
    delete_wave(wave);
    return speech;
}

} // namespace velmo::app
