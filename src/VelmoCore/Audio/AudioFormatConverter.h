#pragma once

#include "Audio/AntiAliasFilter.h"
#include "Audio/AudioBuffer.h"

#include <memory>
#include <optional>
#include <vector>

struct SRC_STATE_tag;

namespace velmo::core {

// Converts one stream from a source format to a target format: channel mapping, resampling
// (libsamplerate, after a low-pass filter when the rate goes down; the state of both carries
// over from one buffer to the next, so a stream cut into buffers sounds as if it were converted
// whole) and sample type and layout.
//
// Channels: a mono target gets the mean of all source channels; a mono source is copied into
// every target channel; otherwise target channel c takes source channel c and channels beyond
// the source stay silent. 16-bit samples read as value / 32768; floats written as 16-bit are
// clamped to -1 ... 1, scaled by 32767 and rounded.
class AudioFormatConverter {
public:
    // Nothing when either format is not valid or the resampler cannot be made.
    static std::unique_ptr<AudioFormatConverter> create(const AudioFormat& source, const AudioFormat& target);
    ~AudioFormatConverter();
    AudioFormatConverter(const AudioFormatConverter&) = delete;
    AudioFormatConverter& operator=(const AudioFormatConverter&) = delete;

    // Converts every frame of `input` (in the source format) and writes what the resampler gives
    // out so far into `output` (in the target format), setting its frame length. False on a
    // resampler error or formats that do not match.
    bool convert(const AudioBuffer& input, AudioBuffer& output);

private:
    AudioFormatConverter(const AudioFormat& source, const AudioFormat& target, SRC_STATE_tag* resampler);

    void mix(const AudioBuffer& input);
    void write(const float* interleaved, qsizetype frames, AudioBuffer& output) const;

    AudioFormat source_;
    AudioFormat target_;
    SRC_STATE_tag* resampler_ = nullptr;
    // Only when going down in rate.
    std::optional<AntiAliasFilter> filter_;
    // Scratch, interleaved in the target's channel count; grows to the largest buffer seen.
    std::vector<float> mixed_;
    std::vector<float> resampled_;
};

} // namespace velmo::core
