/*
 * Works out playing time and a WAV form from the stored samples.
 */
#include "Voice/SynthesizedSpeech.h"

#include "Audio/WAVEncoder.h"

#include <algorithm>

namespace velmo::core {

double SynthesizedSpeech::duration() const {
    // Integer division drops an odd last byte: 48001 bytes at 24000 give 1.0 second.
    return static_cast<double>(pcm.size() / 2) / static_cast<double>(std::max<qint64>(sampleRate, 1));
}

std::optional<QByteArray> SynthesizedSpeech::wav() const {
    return WAVEncoder::wav(pcm, sampleRate, 1);
}

} // namespace velmo::core
