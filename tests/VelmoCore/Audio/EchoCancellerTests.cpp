/*
 * Runs the echo canceller on generated signals, without a sound server. The main test builds a far
 * end of noise and a near end that holds its delayed echo and later a tone, then feeds both in
 * step and collects the output. Energies over matching stretches of input and output show how much
 * echo went and how much of the tone stayed.
 */
#include "Audio/Platform/EchoCanceller.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace velmo::core;

namespace {

double energyDB(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += double(samples[i]) * samples[i];
    }
    // Mean square in dB: a constant 0.1 gives -20. The tiny addend makes silence -200 instead of
    // minus infinity. The range must not be empty.
    return 10 * std::log10(sum / double(to - from) + 1e-20);
}

TEST(EchoCanceller, MakesOnlyTheRatesItCanProcess) {
    for (const int rate : {8000, 16000, 32000, 48000}) {
        // Status starts at the opposite of what is expected, so create has to write it in both
        // loops.
        int status = -1;
        EXPECT_TRUE(EchoCanceller::create(rate, status)) << rate;
        EXPECT_EQ(status, 0);
    }
    for (const int rate : {0, 22050, 44100}) {
        int status = 0;
        EXPECT_FALSE(EchoCanceller::create(rate, status)) << rate;
        EXPECT_NE(status, 0);
    }
}

class EchoCancellerAtRate : public testing::TestWithParam<int> {};

// A far end of varying noise bursts, heard back 20 ms later at half its level, in fragments of
// uneven size; then a near-end tone alone.
TEST_P(EchoCancellerAtRate, RemovesASyntheticEchoAndKeepsTheNearEnd) {
    const int rate = GetParam();
    int status = 0;
    const auto canceller = EchoCanceller::create(rate, status);
    ASSERT_TRUE(canceller);

    // A fixed seed, so that each run hears the same noise.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    const auto second = static_cast<std::size_t>(rate);
    const std::size_t echoSamples = second * 6;
    const std::size_t total = echoSamples + second * 2;
    const std::size_t delay = second / 50;
    std::vector<float> far(total, 0.0f);
    for (std::size_t i = 0; i < echoSamples; ++i) {
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 1.5 * double(i) / rate);
        far[i] = static_cast<float>(noise(random) * envelope);
    }
    std::vector<float> near(total, 0.0f);
    for (std::size_t i = 0; i < total; ++i) {
        near[i] = i >= delay ? 0.5f * far[i - delay] : 0.0f;
        // The tone starts half a second after the noise ends, well clear of the 20 ms echo tail.
        if (i >= echoSamples + second / 2) {
            near[i] += static_cast<float>(0.2 * std::sin(2 * M_PI * 300 * double(i) / rate));
        }
    }

    std::vector<float> output;
    // At 16 kHz these are 320, 160, 480, 37 and 283 samples. The last two are no multiple of 10
    // ms, so remainders must carry over between calls.
    const std::size_t fragments[] = {second / 50, second / 100, second * 3 / 100, 37, 283};
    std::size_t at = 0;
    for (int n = 0; at < total; ++n) {
        const std::size_t size = std::min(fragments[n % 5], total - at);
        // The reference goes in before the near end of the same stretch, as the echo in it comes
        // from far samples already handed over.
        canceller->addReference({far.data() + at, size});
        canceller->process({near.data() + at, size}, output);
        at += size;
    }
    // Held back by the lag, and never more.
    const std::size_t lag = EchoCanceller::nearEndLagFrames * second / 100;
    ASSERT_GE(output.size(), total - lag - second / 100);
    for (const float sample : output) {
        ASSERT_TRUE(std::isfinite(sample));
    }
    ASSERT_LE(output.size(), total);

    // Output sample i is input sample i: the lag only delays when it comes out.
    const std::size_t from = 3 * second;
    const double echo = energyDB(near, from, echoSamples);
    const double left = energyDB(output, from, echoSamples);
    // 20 dB means at most a hundredth of the echo's energy is left.
    EXPECT_GE(echo - left, 20.0) << "echo " << echo << " dB, left " << left << " dB";
    // Measured from half a second into the tone. Losing 6 dB would leave about a quarter of its
    // energy.
    const std::size_t toneFrom = echoSamples + second;
    const std::size_t toneTo = output.size();
    EXPECT_GE(energyDB(output, toneFrom, toneTo), energyDB(near, toneFrom, toneTo) - 6.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, EchoCancellerAtRate, testing::Values(16000, 48000));

} // namespace
