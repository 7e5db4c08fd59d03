/*
 * Gives each captured buffer back as a new one in the target format. A buffer already in that
 * format is copied; others go through a converter that is kept between calls, so the frames it
 * holds back come out with a later buffer.
 */
#include "Audio/StreamingAudioConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmo::core {

namespace {

// Room beyond the rate ratio for the frames a resampler holds back and then releases.
constexpr qsizetype kSpareFrames = 64;

} // namespace

StreamingAudioConverter::StreamingAudioConverter(const AudioFormat& targetFormat)
    : targetFormat_(targetFormat) {}

std::optional<AudioBuffer> StreamingAudioConverter::convert(const AudioBuffer& buffer) {
    if (buffer.frameLength() == 0) {
        return std::nullopt;
    }
    if (buffer.format() == targetFormat_) {
        return copy(buffer);
    }
    // A failed creation leaves the converter null, so the next buffer tries again even when its
    // format is the same.
    if (!converter_ || !sourceFormat_ || *sourceFormat_ != buffer.format()) {
        converter_ = AudioFormatConverter::create(buffer.format(), targetFormat_);
        sourceFormat_ = buffer.format();
    }
    if (!converter_) {
        return std::nullopt;
    }
    const double ratio = targetFormat_.sampleRate / buffer.format().sampleRate;
    // Rounded up, then given spare room: 1024 frames from 48000 to 16000 Hz make 341.33, so 342
    // plus 64, or 406 frames.
    const double frames = std::ceil(ratio * static_cast<double>(buffer.frameLength()));
    auto output = AudioBuffer::create(targetFormat_, static_cast<qsizetype>(frames) + kSpareFrames);
    if (!output) {
        return std::nullopt;
    }
    if (!converter_->convert(buffer, *output) || output->frameLength() == 0) {
        return std::nullopt;
    }
    return output;
}

// The source may be valid only during its delivery, so the result gets storage of its own.
std::optional<AudioBuffer> StreamingAudioConverter::copy(const AudioBuffer& buffer) {
    auto result = AudioBuffer::create(buffer.format(), buffer.frameLength());
    if (!result) {
        return std::nullopt;
    }
    result->setFrameLength(buffer.frameLength());
    for (int i = 0; i < buffer.blockCount() && i < result->blockCount(); ++i) {
        const auto source = buffer.block(i);
        const auto destination = result->block(i);
        std::memcpy(destination.data(), source.data(), std::min(source.size(), destination.size()));
    }
    return result;
}

} // namespace velmo::core
