#pragma once

#include "Audio/AudioBuffer.h"
#include "Audio/AudioFormatConverter.h"

#include <memory>
#include <optional>

namespace velmo::core {

// Turns the buffers of one capture stream into `targetFormat`. One per stream, called only on
// that stream's delivery thread, so it holds no lock. The converter is built at the first buffer
// that needs it and kept while the stream's format stays the same, so resampling carries on
// seamlessly from buffer to buffer; a buffer of another format gets a fresh one.
class StreamingAudioConverter {
public:
    explicit StreamingAudioConverter(const AudioFormat& targetFormat);

    const AudioFormat& targetFormat() const { return targetFormat_; }

    // A new buffer in the target format, or nothing: for an empty buffer, a format that cannot be
    // converted, a failed allocation or conversion, and while the resampler gives out no frames
    // yet. The caller drops such a buffer.
    std::optional<AudioBuffer> convert(const AudioBuffer& buffer);

private:
    static std::optional<AudioBuffer> copy(const AudioBuffer& buffer);

    AudioFormat targetFormat_;
    std::unique_ptr<AudioFormatConverter> converter_;
    std::optional<AudioFormat> sourceFormat_;
};

} // namespace velmo::core
