/*
 * Checks both directions between the program's audio formats and the server's sample specs: which
 * formats can be put to the server, and which format a device is captured in. Unusable values must
 * give an empty result instead of a rounded or clamped one.
 */
#include "Audio/Platform/PulseSampleSpec.h"

#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

TEST(PulseSampleSpec, GivesTheServerSpecOfInterleavedFormatsOnly) {
    const auto stereoFloat = PulseSampleSpec::from({48000, 2, SampleType::float32, true});
    ASSERT_TRUE(stereoFloat);
    EXPECT_EQ(stereoFloat->format, PA_SAMPLE_FLOAT32NE);
    EXPECT_EQ(stereoFloat->rate, 48000u);
    EXPECT_EQ(stereoFloat->channels, 2);
    const auto mono16 = PulseSampleSpec::from({16000, 1, SampleType::int16, true});
    ASSERT_TRUE(mono16);
    EXPECT_EQ(mono16->format, PA_SAMPLE_S16NE);

    // Apart from the planar entry, these fail on numbers: no rate, a fractional rate, no channels,
    // 33 channels where PulseAudio allows 32, and a rate that fits 32 bits but is far too high.
    const AudioFormat unusable[] = {
        {48000, 2, SampleType::float32, false}, // planar
        {0, 1, SampleType::int16, true},        {44100.5, 1, SampleType::int16, true},
        {48000, 0, SampleType::float32, true},  {48000, 33, SampleType::float32, true},
        {2e9, 1, SampleType::float32, true},
    };
    for (const AudioFormat& format : unusable) {
        EXPECT_FALSE(PulseSampleSpec::from(format)) << format.sampleRate << " " << format.channelCount;
    }
}

TEST(PulseSampleSpec, CapturesInTheDevicesRateAndChannelsAs16BitOrFloat) {
    struct Case {
        pa_sample_spec spec;
        std::optional<AudioFormat> format;
    };
    // 24-bit devices are captured as float32, whose 24 bits of precision hold each sample exactly;
    // 16 bits would not. Rate and channels stay the device's own.
    const Case cases[] = {
        {{PA_SAMPLE_S16NE, 44100, 2}, AudioFormat{44100, 2, SampleType::int16, true}},
        {{PA_SAMPLE_FLOAT32NE, 48000, 1}, AudioFormat{48000, 1, SampleType::float32, true}},
        {{PA_SAMPLE_S24LE, 96000, 6}, AudioFormat{96000, 6, SampleType::float32, true}},
        {{PA_SAMPLE_S16NE, 0, 2}, std::nullopt},
        {{PA_SAMPLE_S16NE, 44100, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PulseSampleSpec::captureFormat(c.spec), c.format)
            << c.spec.rate << " " << int(c.spec.channels);
    }
}

} // namespace
