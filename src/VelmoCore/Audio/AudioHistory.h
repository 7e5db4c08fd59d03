#pragma once

#include "Audio/AudioBuffer.h"

#include <QByteArray>
#include <QtGlobal>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace velmo::core {

// The last seconds of one stream's converted audio as mono 16-bit samples, to cut clips from by
// stream time (time 0 is the first sample appended). It promises `capacity` samples and lets up
// to `slack` more (10 s of audio) pile up before it drops the oldest down to `capacity`, so a clip
// may reach up to `slack` samples further back than promised.
//
// Appended from the delivery thread, clipped from any other. The mutex covers only the copy in
// or out of the ring; converting samples and encoding the clip happen outside it. The ring is
// allocated in full at creation, so appends never allocate under the lock or move held audio.
class AudioHistory {
public:
    AudioHistory(double sampleRate, double seconds);

    double sampleRate() const { return sampleRate_; }
    qint64 capacity() const { return capacity_; }
    qint64 slack() const { return slack_; }

    // Channel 0 of a 16-bit or float buffer (floats scaled by 32767, clamped to -32767 ... 32767,
    // NaN as 32767, truncated). Other buffers and empty ones are ignored.
    void append(const AudioBuffer& buffer);
    void append(std::span<const qint16> samples);

    // The held samples from `from` to `to` seconds as a mono WAV file at the truncated sample
    // rate. A span reaching past either end is cut to the held part. Nothing when no held sample
    // lies inside, when from >= to, or when a time is not finite or too large to be a sample
    // index.
    std::optional<QByteArray> wav(double from, double to) const;

    // The absolute index of the oldest held sample, and the number held.
    qint64 firstIndex() const;
    qint64 count() const;

private:
    void appendLocked(std::span<const qint16> samples);

    const double sampleRate_;
    const qint64 capacity_;
    const qint64 slack_;
    mutable std::mutex lock_;
    // Sample k (absolute) lives at ring_[k % ring_.size()] while it is held.
    std::vector<qint16> ring_;
    qint64 firstIndex_ = 0;
    qint64 endIndex_ = 0;
};

} // namespace velmo::core
