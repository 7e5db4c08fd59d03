#pragma once

#include "Audio/AudioFormat.h"

#include <QtGlobal>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace velmo::core {

// A block of PCM audio in one AudioFormat, owning its samples. It has a fixed frame capacity and
// a frame length (the frames that hold audio). Copies are deep. Not synchronised: one thread
// works on a buffer at a time.
//
// Samples are reached per channel: `floatChannel(c)` or `int16Channel(c)` (whichever matches the
// sample type; the other gives null) points at the channel's first sample, and frame f of that
// channel is at index f * stride(). Raw blocks (one for interleaved audio, one per channel for
// planar) give the bytes of the frames in `frameLength`.
class AudioBuffer {
public:
    // Nothing when the format is not valid, the capacity is below 1 or too large, or memory runs
    // out. The samples start silent and the frame length at 0.
    static std::optional<AudioBuffer> create(const AudioFormat& format, qsizetype frameCapacity);

    const AudioFormat& format() const { return format_; }
    qsizetype frameCapacity() const { return frameCapacity_; }
    qsizetype frameLength() const { return frameLength_; }
    // Clamped to 0 ... frameCapacity().
    void setFrameLength(qsizetype frames);

    // Samples between two frames of one channel: the channel count when interleaved, else 1.
    int stride() const { return format_.interleaved ? format_.channelCount : 1; }
    float* floatChannel(int channel);
    const float* floatChannel(int channel) const;
    qint16* int16Channel(int channel);
    const qint16* int16Channel(int channel) const;

    int blockCount() const { return format_.interleaved ? 1 : format_.channelCount; }
    int blockChannelCount() const { return format_.interleaved ? format_.channelCount : 1; }
    std::span<std::byte> block(int index);
    std::span<const std::byte> block(int index) const;

private:
    AudioBuffer(const AudioFormat& format, qsizetype frameCapacity, std::vector<std::byte> storage);

    qsizetype sampleOffset(int channel) const;
    qsizetype blockCapacityBytes() const;

    AudioFormat format_;
    qsizetype frameCapacity_ = 0;
    qsizetype frameLength_ = 0;
    std::vector<std::byte> storage_;
};

} // namespace velmo::core
