#include "Audio/AntiAliasFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo::core {

namespace {

// 63 taps with beta 6 give about 60 dB of stop-band rejection over a transition band of about
// 6 % of the sample rate: at 48 kHz to 16 kHz, speech up to about 6 kHz passes and nothing from
// above 8.6 kHz folds back. Short enough for the capture thread.
constexpr int kTaps = 63;
constexpr double kBeta = 6.0;

double besselI0(double x) {
    double sum = 1;
    double term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

} // namespace

AntiAliasFilter::AntiAliasFilter(double cutoff, int channels)
    : taps_(kTaps), channels_(channels), window_(static_cast<std::size_t>((kTaps - 1) * channels), 0.0f) {
    const double middle = (kTaps - 1) / 2.0;
    double sum = 0;
    std::vector<double> taps(kTaps);
    for (int k = 0; k < kTaps; ++k) {
        const double t = k - middle;
        const double sinc =
            t == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
        const double ratio = t / middle;
        const double window = besselI0(kBeta * std::sqrt(1 - ratio * ratio)) / besselI0(kBeta);
        taps[k] = sinc * window;
        sum += taps[k];
    }
    for (int k = 0; k < kTaps; ++k) {
        taps_[k] = static_cast<float>(taps[k] / sum);
    }
}

void AntiAliasFilter::process(float* interleaved, qsizetype frames) {
    const auto history = static_cast<std::size_t>((kTaps - 1) * channels_);
    const auto count = static_cast<std::size_t>(frames * channels_);
    window_.resize(history + count);
    std::copy_n(interleaved, count, window_.begin() + static_cast<std::ptrdiff_t>(history));
    output_.assign(count, 0.0f);
    // Tap by tap over the whole buffer: independent sums the compiler can vectorise.
    const float* window = window_.data();
    float* output = output_.data();
    for (int k = 0; k < kTaps; ++k) {
        const float tap = taps_[k];
        const float* source = window + static_cast<std::size_t>(k * channels_);
        for (std::size_t i = 0; i < count; ++i) {
            output[i] += tap * source[i];
        }
    }
    std::copy_n(output_.begin(), count, interleaved);
    std::copy(window_.end() - static_cast<std::ptrdiff_t>(history), window_.end(), window_.begin());
    window_.resize(history);
}

} // namespace velmo::core
