/*
 * Feeds AudioLevel::rms buffers of known samples and compares the result with a level worked out
 * by hand. One helper creates a buffer, sets its length and lets a callback write the samples; the
 * tests then need to state just the signal. The cases cover 16-bit and float samples, a buffer
 * without frames, and stereo in both layouts.
 */
#include "Audio/AudioLevel.h"

#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

template <typename Fill> AudioBuffer filled(const AudioFormat& format, qsizetype frames, Fill fill) {
    auto buffer = AudioBuffer::create(format, frames);
    EXPECT_TRUE(buffer);
    buffer->setFrameLength(frames);
    fill(*buffer);
    return std::move(*buffer);
}

AudioBuffer int16Constant(qint16 value) {
    return filled({16000, 1, SampleType::int16, true}, 128, [&](AudioBuffer& b) {
        for (int i = 0; i < 128; ++i) {
            b.int16Channel(0)[i] = value;
        }
    });
}

TEST(AudioLevel, RootMeanSquareOfChannelZero) {
    EXPECT_FLOAT_EQ(AudioLevel::rms(int16Constant(32767)), 1.0f);
    // Full scale is 32767, so the most negative sample lands just above 1: 32768 / 32767 is about
    // 1.00003.
    const float negativeFull = AudioLevel::rms(int16Constant(-32768));
    EXPECT_GT(negativeFull, 1.0f);
    EXPECT_FLOAT_EQ(negativeFull, 32768.0f / 32767.0f);

    const auto half = filled({48000, 1, SampleType::float32, true}, 256, [](AudioBuffer& b) {
        for (int i = 0; i < 256; ++i) {
            b.floatChannel(0)[i] = 0.5f;
        }
    });
    EXPECT_FLOAT_EQ(AudioLevel::rms(half), 0.5f);

    // The frame length is not set here: there is room for 256 frames but none count as filled.
    auto empty = AudioBuffer::create({48000, 1, SampleType::float32, true}, 256);
    ASSERT_TRUE(empty);
    EXPECT_EQ(AudioLevel::rms(*empty), 0.0f);
}

TEST(AudioLevel, OnlyChannelZeroCountsInEitherLayout) {
    for (bool interleaved : {true, false}) {
        const auto stereo = filled({48000, 2, SampleType::float32, interleaved}, 64, [](AudioBuffer& b) {
            for (int i = 0; i < 64; ++i) {
                // Alternating signs give a mean of 0 but an RMS of 0.25. Averaging in the channel
                // of ones would give about 0.73.
                b.floatChannel(0)[i * b.stride()] = i % 2 == 0 ? 0.25f : -0.25f;
                b.floatChannel(1)[i * b.stride()] = 1.0f;
            }
        });
        EXPECT_FLOAT_EQ(AudioLevel::rms(stereo), 0.25f) << (interleaved ? "interleaved" : "planar");
    }
}

} // namespace
