/*
 * Stores incoming samples in a ring under ever-growing absolute indices and cuts WAV clips out of
 * it by time. Both append overloads end in appendLocked, which copies to the ring position of the
 * next index and then moves the held range, from firstIndex_ up to but not including endIndex_.
 * wav turns seconds into the same indices, narrows them to that range and copies the samples out
 * under the same lock.
 */
#include "Audio/AudioHistory.h"

#include "Audio/WAVEncoder.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace velmo::core {

namespace {

// Seconds times rate truncated toward zero, or nothing when that is not a representable index.
std::optional<qint64> sampleIndex(double seconds, double rate) {
    const double product = std::trunc(seconds * rate);
    // 2^62: far beyond any stream, and safe to subtract indices from.
    constexpr double kLimit = 4611686018427387904.0;
    if (!std::isfinite(product) || std::fabs(product) >= kLimit) {
        return std::nullopt;
    }
    return static_cast<qint64>(product);
}

// A length that is zero, negative or not finite still gives 1, so the ring is never empty and the
// remainders taken by its size stay defined.
qint64 atLeastOne(double seconds, double rate) {
    return std::max<qint64>(1, sampleIndex(seconds, rate).value_or(0));
}

} // namespace

AudioHistory::AudioHistory(double sampleRate, double seconds)
    : sampleRate_(sampleRate), capacity_(atLeastOne(seconds, sampleRate)), slack_(atLeastOne(10, sampleRate)),
      ring_(static_cast<std::size_t>(capacity_ + slack_)) {}

void AudioHistory::append(const AudioBuffer& buffer) {
    const qsizetype frames = buffer.frameLength();
    if (frames == 0) {
        return;
    }
    const int stride = buffer.stride();
    std::vector<qint16> samples(static_cast<std::size_t>(frames));
    if (const qint16* values = buffer.int16Channel(0)) {
        for (qsizetype f = 0; f < frames; ++f) {
            samples[f] = values[f * stride];
        }
    } else if (const float* values = buffer.floatChannel(0)) {
        for (qsizetype f = 0; f < frames; ++f) {
            const float x = values[f * stride];
            // NaN fails the comparison and so takes the upper value. The cast truncates: 0.5 gives
            // 16383.5 and is stored as 16383.
            const float scaled = x < 1.0f ? std::max(x, -1.0f) * 32767.0f : 32767.0f;
            samples[f] = static_cast<qint16>(scaled);
        }
    } else {
        return;
    }
    std::lock_guard guard(lock_);
    appendLocked(samples);
}

void AudioHistory::append(std::span<const qint16> samples) {
    std::lock_guard guard(lock_);
    appendLocked(samples);
}

void AudioHistory::appendLocked(std::span<const qint16> samples) {
    const auto size = static_cast<qint64>(ring_.size());
    const auto total = static_cast<qint64>(samples.size());
    // Only the newest `size` samples can still be held once this append is done.
    const qint64 skipped = std::max<qint64>(0, total - size);
    // With a ring of 5, endIndex_ at 3 and 4 new samples, the copy starts at 3, runs 2 to the end
    // of the ring, then 2 more from 0. With 7 new ones the first 2 are skipped and it starts at (3
    // + 2) % 5 = 0.
    qint64 position = (endIndex_ + skipped) % size;
    for (qint64 i = skipped; i < total;) {
        const qint64 run = std::min(total - i, size - position);
        std::copy_n(samples.begin() + i, run, ring_.begin() + position);
        i += run;
        position = 0;
    }
    endIndex_ += total;
    // Dropping starts only past the full ring: for 60 s at 48000 the count may reach 3360000 and
    // then falls to 2880000.
    if (endIndex_ - firstIndex_ > capacity_ + slack_) {
        firstIndex_ = endIndex_ - capacity_;
    }
}

std::optional<QByteArray> AudioHistory::wav(double from, double to) const {
    const auto fromIndex = sampleIndex(from, sampleRate_);
    const auto toIndex = sampleIndex(to, sampleRate_);
    if (!fromIndex || !toIndex) {
        return std::nullopt;
    }
    QByteArray pcm;
    {
        std::lock_guard guard(lock_);
        const qint64 lower = std::max(*fromIndex, firstIndex_);
        const qint64 upper = std::min(*toIndex, endIndex_);
        if (lower >= upper) {
            return std::nullopt;
        }
        const auto size = static_cast<qint64>(ring_.size());
        pcm.resize((upper - lower) * 2);
        char* out = pcm.data();
        for (qint64 k = lower; k < upper; ++k) {
            qToLittleEndian(ring_[static_cast<std::size_t>(k % size)], out);
            out += 2;
        }
    }
    return WAVEncoder::wav(pcm, static_cast<qint64>(sampleRate_), 1);
}

qint64 AudioHistory::firstIndex() const {
    std::lock_guard guard(lock_);
    return firstIndex_;
}

qint64 AudioHistory::count() const {
    std::lock_guard guard(lock_);
    return endIndex_ - firstIndex_;
}

} // namespace velmo::core
