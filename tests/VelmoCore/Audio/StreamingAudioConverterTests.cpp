/*
 * Feeds generated tones and constants through the converter and checks lengths, levels, pitch and
 * channel mixing. The helpers build buffers from a function of frame and channel and join the
 * converted pieces into one vector, so a stream can be compared however it was cut. Converters
 * keep resampler state between calls, so a test that needs a clean start creates a new one.
 */
#include "Audio/StreamingAudioConverter.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace velmo::core;

namespace {

const AudioFormat kCapture{48000, 2, SampleType::float32, true};
const AudioFormat kSpeechFloat{16000, 1, SampleType::float32, false};
const AudioFormat kSpeechInt16{16000, 1, SampleType::int16, true};

// A buffer whose sample (frame f, channel c) is value(f, c), written in the format's type.
AudioBuffer makeBuffer(const AudioFormat& format, qsizetype frames,
                       const std::function<double(qsizetype, int)>& value) {
    // The frame count given here is only capacity. Until setFrameLength is called the buffer
    // counts as empty, which the first test relies on.
    auto buffer = AudioBuffer::create(format, frames);
    EXPECT_TRUE(buffer);
    buffer->setFrameLength(frames);
    for (int c = 0; c < format.channelCount; ++c) {
        for (qsizetype f = 0; f < frames; ++f) {
            // floatChannel gives null for a 16-bit format, and that picks the branch. Stepping by
            // the stride lets the same loop fill interleaved and planar buffers.
            if (float* samples = buffer->floatChannel(c)) {
                samples[f * buffer->stride()] = static_cast<float>(value(f, c));
            } else {
                buffer->int16Channel(c)[f * buffer->stride()] = static_cast<qint16>(value(f, c));
            }
        }
    }
    return std::move(*buffer);
}

// A 440 Hz tone from absolute frame `start`, louder on the left than on the right.
AudioBuffer toneBuffer(const AudioFormat& format, qsizetype start, qsizetype frames) {
    return makeBuffer(format, frames, [&](qsizetype f, int c) {
        // The phase counts from the stream's start, not the buffer's, so consecutive buffers join
        // without a jump that would add frequencies of its own.
        const double phase = 2 * std::numbers::pi * 440 * static_cast<double>(start + f) / format.sampleRate;
        return (c == 0 ? 0.5 : 0.25) * std::sin(phase) * (format.sampleType == SampleType::int16 ? 32767 : 1);
    });
}

// Reads channel 0 as float, so it suits only float output, and only mono is captured completely.
std::vector<float> samplesOf(const AudioBuffer& buffer) {
    std::vector<float> out;
    for (qsizetype f = 0; f < buffer.frameLength(); ++f) {
        out.push_back(buffer.floatChannel(0)[f * buffer.stride()]);
    }
    return out;
}

std::vector<float> convertAll(StreamingAudioConverter& converter, const std::vector<AudioBuffer>& buffers) {
    std::vector<float> out;
    for (const auto& buffer : buffers) {
        // A buffer may give nothing while the resampler fills; it is skipped, and its sound comes
        // out with later ones.
        if (auto converted = converter.convert(buffer)) {
            const auto samples = samplesOf(*converted);
            out.insert(out.end(), samples.begin(), samples.end());
        }
    }
    return out;
}

TEST(StreamingAudioConverter, EmptyAndUnconvertibleBuffersGiveNothing) {
    StreamingAudioConverter converter(kSpeechFloat);
    auto empty = AudioBuffer::create(kCapture, 16);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(converter.convert(*empty));

    // From 48 kHz to 16 MHz is a ratio of about 333, which convert must refuse by returning
    // nothing.
    StreamingAudioConverter extreme({16000 * 1000.0, 1, SampleType::float32, true});
    EXPECT_FALSE(extreme.convert(toneBuffer(kCapture, 0, 960)));
}

TEST(StreamingAudioConverter, BufferInTargetFormatComesBackAsAnEqualCopy) {
    for (const AudioFormat& format :
         {kCapture, kSpeechInt16, AudioFormat{16000, 2, SampleType::int16, false}}) {
        StreamingAudioConverter converter(format);
        AudioBuffer source = toneBuffer(format, 0, 300);
        auto copy = converter.convert(source);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->format(), format);
        EXPECT_EQ(copy->frameLength(), 300);
        for (int i = 0; i < source.blockCount(); ++i) {
            ASSERT_EQ(copy->block(i).size(), source.block(i).size());
            // Different addresses with equal bytes show that the result has its own memory and
            // does not depend on the source buffer.
            EXPECT_NE(copy->block(i).data(), source.block(i).data());
            EXPECT_EQ(std::memcmp(copy->block(i).data(), source.block(i).data(), source.block(i).size()), 0);
        }
    }
}

TEST(StreamingAudioConverter, OutputCapacityFollowsTheRateRatioPlusSpareFrames) {
    StreamingAudioConverter converter(kSpeechFloat);
    auto converted = converter.convert(toneBuffer(kCapture, 0, 4096));
    ASSERT_TRUE(converted);
    // 4096 frames at 48 kHz make 4096 / 3 = 1365.3 frames at 16 kHz, rounded up to 1366, plus 64
    // spare.
    EXPECT_EQ(converted->frameCapacity(), 1366 + 64);
    EXPECT_GT(converted->frameLength(), 0);
    // The first output may fall short of the ratio, since the resampler holds back frames until it
    // has seen what follows them.
    EXPECT_LE(converted->frameLength(), 1366);
}

TEST(StreamingAudioConverter, ResamplerStillFillingGivesNothing) {
    StreamingAudioConverter converter(kSpeechFloat);
    const AudioFormat telephone{8000, 1, SampleType::float32, true};
    // Three frames would become six at 16 kHz, too few to get through the filter. They are kept,
    // not an error, and the next call on the same converter gives output.
    EXPECT_FALSE(converter.convert(toneBuffer(telephone, 0, 3)));
    EXPECT_TRUE(converter.convert(toneBuffer(telephone, 3, 800)));
}

// Kept filter state makes a stream cut into 20 ms buffers come out as if converted whole.
TEST(StreamingAudioConverter, StateCarriesAcrossBuffersOfOneFormat) {
    StreamingAudioConverter whole(kSpeechFloat);
    const auto expected = convertAll(whole, {toneBuffer(kCapture, 0, 9600)});

    StreamingAudioConverter pieces(kSpeechFloat);
    std::vector<AudioBuffer> buffers;
    // Ten buffers of 960 frames, 20 ms each, cover the same 9600 frames as the whole.
    for (qsizetype start = 0; start < 9600; start += 960) {
        buffers.push_back(toneBuffer(kCapture, start, 960));
    }
    const auto streamed = convertAll(pieces, buffers);

    // 9600 frames come to 3200 at 16 kHz; the limit leaves 200 for what the resampler still holds.
    // It also keeps the comparison below from passing on nearly nothing.
    ASSERT_GT(expected.size(), 3000u);
    ASSERT_EQ(streamed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NEAR(streamed[i], expected[i], 1e-5) << "sample " << i;
    }
}

TEST(StreamingAudioConverter, AFormatChangeStartsAFreshConverterBothWays) {
    const AudioFormat other{44100, 1, SampleType::int16, true};
    const AudioBuffer later = toneBuffer(kCapture, 960, 960);

    // The reference: the last buffer converted by a converter that has seen nothing else.
    StreamingAudioConverter fresh(kSpeechFloat);
    const auto alone = convertAll(fresh, {toneBuffer(kCapture, 960, 960)});

    // The middle buffer differs in rate, channels and sample type; its 882 frames at 44.1 kHz are
    // 20 ms like the others.
    StreamingAudioConverter switched(kSpeechFloat);
    const auto afterSwitch = convertAll(
        switched, {toneBuffer(kCapture, 0, 960), toneBuffer(other, 0, 882), toneBuffer(kCapture, 960, 960)});

    StreamingAudioConverter continued(kSpeechFloat);
    const auto afterSame =
        convertAll(continued, {toneBuffer(kCapture, 0, 960), toneBuffer(kCapture, 960, 960)});

    // The switch back to the first format starts from scratch: its last buffer converts exactly as
    // it would alone, unlike after a buffer of the same format.
    ASSERT_FALSE(alone.empty());
    ASSERT_GE(afterSwitch.size(), alone.size());
    // The output of all three buffers is joined, so the last alone.size() samples are those of the
    // final buffer.
    const std::vector<float> switchTail(afterSwitch.end() - static_cast<std::ptrdiff_t>(alone.size()),
                                        afterSwitch.end());
    // Compared exactly, without a tolerance: the same input from the same starting state must give
    // the same samples.
    EXPECT_EQ(switchTail, alone);
    const std::vector<float> sameTail(afterSame.end() - static_cast<std::ptrdiff_t>(alone.size()),
                                      afterSame.end());
    // The control: with state carried over from the previous buffer the tail must differ, or the
    // equality above would prove nothing.
    EXPECT_NE(sameTail, alone);
}

TEST(StreamingAudioConverter, ResampledToneKeepsItsPitchAndLevel) {
    StreamingAudioConverter converter(kSpeechFloat);
    std::vector<AudioBuffer> buffers;
    for (qsizetype start = 0; start < 48000; start += 960) {
        buffers.push_back(makeBuffer(kCapture, 960, [&](qsizetype f, int) {
            return 0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(start + f) / 48000);
        }));
    }
    const auto out = convertAll(converter, buffers);
    // One second of input makes 16000 output frames, less what the resampler still holds at the
    // end.
    ASSERT_GT(out.size(), 15800u);
    // Skip the resampler's start-up, then measure one 0.5 s window.
    double sum = 0;
    int crossings = 0;
    // Samples 4000 to 11999 are 8000 frames, from 0.25 s to 0.75 s at 16 kHz.
    for (std::size_t i = 4000; i < 12000; ++i) {
        sum += out[i] * out[i];
        // Counts sign changes; a sine has two per cycle, so 1000 Hz gives about 1000 of them in
        // half a second.
        crossings += (out[i - 1] < 0) != (out[i] < 0) ? 1 : 0;
    }
    // A sine of amplitude 0.5 has an rms of 0.5 / sqrt(2), about 0.354. The next line turns
    // crossings into hertz: 1000 / 2 / 0.5 = 1000.
    EXPECT_NEAR(std::sqrt(sum / 8000), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(crossings / 2.0 / 0.5, 1000, 4);
}

TEST(StreamingAudioConverter, UpsampledToneKeepsItsPitchAndLevel) {
    const AudioFormat telephone{8000, 1, SampleType::int16, true};
    StreamingAudioConverter converter(kSpeechFloat);
    std::vector<AudioBuffer> buffers;
    for (qsizetype start = 0; start < 8000; start += 160) {
        buffers.push_back(makeBuffer(telephone, 160, [&](qsizetype f, int) {
            // 16384 is half of 32768, so the tone reads as amplitude 0.5 and the level expected
            // below is the same as in the float test.
            return 16384 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(start + f) / 8000);
        }));
    }
    const auto out = convertAll(converter, buffers);
    ASSERT_GT(out.size(), 15000u);
    double sum = 0;
    int crossings = 0;
    for (std::size_t i = 4000; i < 12000; ++i) {
        sum += out[i] * out[i];
        crossings += (out[i - 1] < 0) != (out[i] < 0) ? 1 : 0;
    }
    EXPECT_NEAR(std::sqrt(sum / 8000), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(crossings / 2.0 / 0.5, 1000, 4);
}

// A tone above the target's Nyquist frequency would fold back into the speech band.
TEST(StreamingAudioConverter, TonesAboveTheTargetBandDoNotFoldBack) {
    // At 16 kHz nothing above 8 kHz can be represented. Unfiltered, 9500 Hz would appear at 16000
    // - 9500 = 6500 Hz, and 12000 and 20000 Hz both at 4000 Hz.
    for (const double frequency : {9500.0, 12000.0, 20000.0}) {
        StreamingAudioConverter converter(kSpeechFloat);
        std::vector<AudioBuffer> buffers;
        for (qsizetype start = 0; start < 48000; start += 960) {
            buffers.push_back(makeBuffer(kCapture, 960, [&](qsizetype f, int) {
                return 0.5 *
                       std::sin(2 * std::numbers::pi * frequency * static_cast<double>(start + f) / 48000);
            }));
        }
        const auto out = convertAll(converter, buffers);
        // The window below reads up to index 11999, so this must hold before the loop runs.
        ASSERT_GT(out.size(), 12000u);
        // What should remain is close to silence. 50 dB down is a factor of 10^(-50/20), about
        // 0.0032, which puts the limit at 0.35 * 0.0032 = 0.00112.
        double sum = 0;
        for (std::size_t i = 4000; i < 12000; ++i) {
            sum += out[i] * out[i];
        }
        // At least 50 dB below the input's 0.35 rms.
        EXPECT_LT(std::sqrt(sum / 8000), 0.35 * 0.0032) << frequency << " Hz";
    }
}

TEST(StreamingAudioConverter, MixesChannelsAndConvertsSampleTypes) {
    // Source and target are both at 16 kHz in each case, so no resampling blurs the values and two
    // frames in give two frames out. In the first case 0.6 and 0.2 average to 0.4, and 0.4 * 32767
    // = 13106.8 rounds to 13107. In the clamping case -3.0 becomes -1.0 and so -32767, not -32768.
    const struct {
        const char* name;
        AudioFormat source;
        AudioFormat target;
        std::function<double(qsizetype, int)> input;
        std::vector<std::vector<double>> expected; // per target channel, first frames
    } cases[] = {
        {"stereo float to mono 16-bit averages",
         {16000, 2, SampleType::float32, true},
         kSpeechInt16,
         [](qsizetype, int c) { return c == 0 ? 0.6 : 0.2; },
         {{13107, 13107}}},
        {"16-bit reads as value / 32768",
         {16000, 1, SampleType::int16, true},
         kSpeechFloat,
         [](qsizetype f, int) { return f == 0 ? -32768 : 16384; },
         {{-1.0, 0.5}}},
        {"floats beyond full scale clamp",
         {16000, 1, SampleType::float32, false},
         kSpeechInt16,
         [](qsizetype f, int) { return f == 0 ? 1.5 : -3.0; },
         {{32767, -32767}}},
        {"mono fills every channel of a planar target",
         kSpeechFloat,
         {16000, 2, SampleType::float32, false},
         [](qsizetype f, int) { return 0.25 * static_cast<double>(f + 1); },
         {{0.25, 0.5}, {0.25, 0.5}}},
        {"three channels to two keep the first two",
         {16000, 3, SampleType::float32, false},
         {16000, 2, SampleType::float32, true},
         [](qsizetype, int c) { return 0.1 * (c + 1); },
         {{0.1, 0.1}, {0.2, 0.2}}},
    };
    for (const auto& c : cases) {
        StreamingAudioConverter converter(c.target);
        auto out = converter.convert(makeBuffer(c.source, 2, c.input));
        ASSERT_TRUE(out) << c.name;
        ASSERT_EQ(out->frameLength(), 2) << c.name;
        for (int channel = 0; channel < c.target.channelCount; ++channel) {
            for (qsizetype f = 0; f < 2; ++f) {
                // As in makeBuffer, a null float channel means a 16-bit target, whose integers are
                // compared unscaled.
                const double value = out->floatChannel(channel)
                                         ? out->floatChannel(channel)[f * out->stride()]
                                         : out->int16Channel(channel)[f * out->stride()];
                // The tolerance only absorbs float rounding; for 16-bit targets it demands the
                // exact integer.
                EXPECT_NEAR(value, c.expected[channel][f], 1e-6) << c.name << ", channel " << channel;
            }
        }
    }
}

} // namespace
