/*
 * Converts between AudioFormat and PulseAudio's sample spec, giving nothing for values the other
 * side cannot express.
 */
#include "Audio/Platform/PulseSampleSpec.h"

#include <cmath>
#include <cstdint>

namespace velmo::core::PulseSampleSpec {

std::optional<pa_sample_spec> from(const AudioFormat& format) {
    // The limits are checked before the narrowing casts below: 256 channels would otherwise wrap
    // to 0. Fractional rates such as 44100.5 are refused, not rounded.
    if (!format.isValid() || !format.interleaved || format.sampleRate > PA_RATE_MAX ||
        format.channelCount > static_cast<int>(PA_CHANNELS_MAX) ||
        format.sampleRate != std::floor(format.sampleRate)) {
        return std::nullopt;
    }
    pa_sample_spec spec{};
    spec.format = format.sampleType == SampleType::int16 ? PA_SAMPLE_S16NE : PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<std::uint32_t>(format.sampleRate);
    spec.channels = static_cast<std::uint8_t>(format.channelCount);
    if (pa_sample_spec_valid(&spec) == 0) {
        return std::nullopt;
    }
    return spec;
}

std::optional<AudioFormat> captureFormat(const pa_sample_spec& spec) {
    if (spec.rate == 0 || spec.channels == 0 || spec.rate > PA_RATE_MAX || spec.channels > PA_CHANNELS_MAX) {
        return std::nullopt;
    }
    // Anything but native 16-bit becomes float, so a 24-bit stereo source at 44100 Hz gives
    // interleaved float32 with the same rate and channels.
    const SampleType type = spec.format == PA_SAMPLE_S16NE ? SampleType::int16 : SampleType::float32;
    return AudioFormat{static_cast<double>(spec.rate), spec.channels, type, true};
}

} // namespace velmo::core::PulseSampleSpec
