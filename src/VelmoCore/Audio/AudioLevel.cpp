/*
 * Measures how loud a buffer is by squaring the samples of channel 0, averaging them and taking
 * the root; a buffer with no frames, or with neither float nor 16-bit samples, gives 0.
 */
#include "Audio/AudioLevel.h"

#include <cmath>

namespace velmo::core::AudioLevel {

float rms(const AudioBuffer& buffer) {
    const qsizetype frames = buffer.frameLength();
    if (frames == 0) {
        return 0;
    }
    const int stride = buffer.stride();
    float sum = 0;
    if (const float* samples = buffer.floatChannel(0)) {
        for (qsizetype f = 0; f < frames; ++f) {
            const float value = samples[f * stride];
            sum += value * value;
        }
    } else if (const qint16* samples = buffer.int16Channel(0)) {
        for (qsizetype f = 0; f < frames; ++f) {
            const float value = static_cast<float>(samples[f * stride]) / 32767.0f;
            sum += value * value;
        }
    } else {
        return 0;
    }
    // For samples 0.6 and 0.8 the sum is 1, the mean 0.5 and the result about 0.71.
    return std::sqrt(sum / static_cast<float>(frames));
}

} // namespace velmo::core::AudioLevel
