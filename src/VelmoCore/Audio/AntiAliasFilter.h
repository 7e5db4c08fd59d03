#pragma once

#include <QtGlobal>
#include <vector>

namespace velmo::core {

// A linear-phase low-pass filter (a Kaiser-windowed sinc) over interleaved frames, for removing
// what would fold back when a stream is taken down to a lower rate. It keeps the last frames of
// each call, so a stream filtered buffer by buffer comes out as if filtered whole; the output
// lags the input by `delay()` frames.
class AntiAliasFilter {
public:
    // `cutoff` is the centre of the transition band as a fraction of the sample rate (below 0.5).
    AntiAliasFilter(double cutoff, int channels);

    int delay() const { return static_cast<int>(taps_.size() / 2); }

    // Filters `frames` interleaved frames of `channels` samples in place.
    void process(float* interleaved, qsizetype frames);

private:
    std::vector<float> taps_;
    int channels_;
    // The previous call's last taps - 1 frames, followed by the current input.
    std::vector<float> window_;
    std::vector<float> output_;
};

} // namespace velmo::core
