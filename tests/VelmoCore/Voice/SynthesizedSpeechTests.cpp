/*
 * Checks how raw 16-bit mono samples are turned into a duration and into a WAV file, reading the
 * header back byte by byte.
 */
#include "Voice/SynthesizedSpeech.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

TEST(SynthesizedSpeechTest, DurationCountsWholeSamples) {
    EXPECT_DOUBLE_EQ((SynthesizedSpeech{QByteArray(48000, 'a'), 24000}.duration()), 1.0);
    // The odd last byte is not a sample: 48001 / 2 gives 24000 samples, still one second. On the
    // next line a rate of 0 counts as 1, so 5 samples last 5.0.
    EXPECT_DOUBLE_EQ((SynthesizedSpeech{QByteArray(48001, 'a'), 24000}.duration()), 1.0);
    EXPECT_DOUBLE_EQ((SynthesizedSpeech{QByteArray(10, 'a'), 0}.duration()), 5.0);
    EXPECT_DOUBLE_EQ((SynthesizedSpeech{QByteArray(), 16000}.duration()), 0.0);
}

TEST(SynthesizedSpeechTest, WavIsTheCanonicalHeaderBeforeTheSamples) {
    // The explicit length is needed because the second byte is zero and would end a C string.
    const QByteArray pcm("\x01\x00\xff\x7f", 4);
    const auto wav = SynthesizedSpeech{pcm, 16000}.wav();
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->size(), 44 + 4);
    EXPECT_EQ(wav->left(4), "RIFF");
    EXPECT_EQ(wav->mid(8, 8), "WAVEfmt ");
    const auto u16 = [&](int at) {
        // Going through quint8 stops bytes from 0x80 up being sign-extended; 16000 is stored as
        // 0x80, 0x3E.
        return quint16(quint8((*wav)[at])) | quint16(quint8((*wav)[at + 1])) << 8;
    };
    const auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    EXPECT_EQ(u16(20), 1);      // PCM
    EXPECT_EQ(u16(22), 1);      // mono
    EXPECT_EQ(u32(24), 16000u); // sample rate
    EXPECT_EQ(u32(28), 32000u); // byte rate
    EXPECT_EQ(u16(34), 16);     // bits per sample
    EXPECT_EQ(wav->mid(36, 4), "data");
    EXPECT_EQ(u32(40), 4u);
    EXPECT_EQ(wav->mid(44), pcm);
    // A rate the header cannot hold gives no file rather than a wrong one.
    EXPECT_FALSE((SynthesizedSpeech{pcm, 1LL << 33}.wav()));
}

} // namespace
} // namespace velmo::core
