#pragma once

#include <cmath>

namespace velmo::core {

enum class SampleType { float32, int16 };

// The shape of PCM audio: rate, channels, sample type and layout. Interleaved audio keeps all
// channels of a frame together in one block; planar audio keeps one block per channel. Channels
// follow the sound server's default order for their count (mono, or front left then right).
struct AudioFormat {
    // The sound server's own channel limit.
    static constexpr int maxChannels = 32;

    double sampleRate = 0;
    int channelCount = 0;
    SampleType sampleType = SampleType::float32;
    bool interleaved = true;

    bool isValid() const {
        return std::isfinite(sampleRate) && sampleRate > 0 && channelCount > 0 && channelCount <= maxChannels;
    }
    int bytesPerSample() const { return sampleType == SampleType::float32 ? 4 : 2; }

    bool operator==(const AudioFormat&) const = default;
};

} // namespace velmo::core
