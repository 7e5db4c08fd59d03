/*
 * Holds all samples in one byte vector sized for the full capacity and works out every channel and
 * block position from the format. Those positions depend on the capacity, while the frame length
 * only limits how many bytes block() exposes. So changing the length never moves a sample.
 */
#include "Audio/AudioBuffer.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace velmo::core {

std::optional<AudioBuffer> AudioBuffer::create(const AudioFormat& format, qsizetype frameCapacity) {
    if (!format.isValid() || frameCapacity < 1) {
        return std::nullopt;
    }
    const qsizetype bytesPerFrame = qsizetype{format.channelCount} * format.bytesPerSample();
    // Dividing tests the product without overflowing: stereo float32 takes 2 * 4 = 8 bytes a
    // frame, so the capacity may be at most the maximum / 8.
    if (frameCapacity > std::numeric_limits<qsizetype>::max() / bytesPerFrame) {
        return std::nullopt;
    }
    try {
        std::vector<std::byte> storage(static_cast<std::size_t>(frameCapacity * bytesPerFrame));
        return AudioBuffer(format, frameCapacity, std::move(storage));
    } catch (const std::bad_alloc&) {
        // Storage that cannot be allocated gives an empty result, just like an invalid format, so
        // callers have one failure to check.
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

AudioBuffer::AudioBuffer(const AudioFormat& format, qsizetype frameCapacity, std::vector<std::byte> storage)
    : format_(format), frameCapacity_(frameCapacity), storage_(std::move(storage)) {}

void AudioBuffer::setFrameLength(qsizetype frames) {
    frameLength_ = std::clamp<qsizetype>(frames, 0, frameCapacity_);
}

// Counted in samples, not bytes. With a capacity of 480, channel 1 starts at sample 1 when
// interleaved and at sample 480 when planar.
qsizetype AudioBuffer::sampleOffset(int channel) const {
    return format_.interleaved ? channel : channel * frameCapacity_;
}

qsizetype AudioBuffer::blockCapacityBytes() const {
    return frameCapacity_ * blockChannelCount() * format_.bytesPerSample();
}

float* AudioBuffer::floatChannel(int channel) {
    // Casting const away is sound here because this overload runs only on a non-const buffer.
    return const_cast<float*>(std::as_const(*this).floatChannel(channel));
}

const float* AudioBuffer::floatChannel(int channel) const {
    if (format_.sampleType != SampleType::float32 || channel < 0 || channel >= format_.channelCount) {
        return nullptr;
    }
    return reinterpret_cast<const float*>(storage_.data()) + sampleOffset(channel);
}

qint16* AudioBuffer::int16Channel(int channel) {
    return const_cast<qint16*>(std::as_const(*this).int16Channel(channel));
}

const qint16* AudioBuffer::int16Channel(int channel) const {
    if (format_.sampleType != SampleType::int16 || channel < 0 || channel >= format_.channelCount) {
        return nullptr;
    }
    return reinterpret_cast<const qint16*>(storage_.data()) + sampleOffset(channel);
}

std::span<std::byte> AudioBuffer::block(int index) {
    const auto bytes = std::as_const(*this).block(index);
    return {const_cast<std::byte*>(bytes.data()), bytes.size()};
}

std::span<const std::byte> AudioBuffer::block(int index) const {
    if (index < 0 || index >= blockCount()) {
        return {};
    }
    // The size follows the frame length but the start follows the capacity. For planar int16 with
    // capacity 480 and length 100, block(1) starts at byte 480 * 2 = 960 and spans 200 bytes.
    const qsizetype used = frameLength_ * blockChannelCount() * format_.bytesPerSample();
    return {storage_.data() + index * blockCapacityBytes(), static_cast<std::size_t>(used)};
}

} // namespace velmo::core
