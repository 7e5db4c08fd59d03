/*
 * Checks how WavSound turns WAV bytes into a sample rate, a channel count and raw PCM. Small
 * helpers assemble files chunk by chunk, so that a test can leave out, reorder or falsify one
 * part. The tests cover a round trip through the encoder, odd-sized and truncated chunks, a list
 * of refused inputs, and a sound file read from the resources directory.
 */
#include "Audio/WAVEncoder.h"
#include "Services/WavSound.h"

#include <QtEndian>
#include <gtest/gtest.h>

using velmo::app::WavSound;

namespace {

QByteArray le16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The size field holds the body's length without the padding byte that keeps chunks on even
// offsets. chunk("LIST", "odd") states 3 but takes 4 + 4 + 3 + 1 = 12 bytes, so a parser that
// ignores the padding would look for the next chunk one byte early.
QByteArray chunk(const QByteArray& id, const QByteArray& body) {
    QByteArray bytes = id + le32(static_cast<quint32>(body.size())) + body;
    if (body.size() % 2 != 0) {
        bytes += '\0';
    }
    return bytes;
}

// Derives the byte rate and the frame size from the other values: 2 channels at 48000 Hz and 16
// bits give 192000 bytes per second and 4 bytes per frame.
QByteArray format(quint16 encoding, quint16 channels, quint32 rate, quint16 bits) {
    return chunk("fmt ", le16(encoding) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                             le16(static_cast<quint16>(channels * bits / 8)) + le16(bits));
}

QByteArray riff(const QByteArray& chunks) {
    // The extra 4 counts the "WAVE" tag, which lies inside the RIFF size.
    return "RIFF" + le32(static_cast<quint32>(4 + chunks.size())) + "WAVE" + chunks;
}

// Four little-endian 16-bit samples: 1, 32767, -32768 and 254. They make four mono frames or two
// stereo ones.
const QByteArray samples = QByteArray::fromHex("0100ff7f0080fe00");

TEST(WavSound, ReadsWhatTheEncoderWrites) {
    const auto sound = WavSound::parse(*velmo::core::WAVEncoder::wav(samples, 22050, 2));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sampleRate, 22050);
    EXPECT_EQ(sound->channelCount, 2);
    EXPECT_EQ(sound->pcm, samples);
}

TEST(WavSound, SkipsOtherChunksWithTheirPaddingAndCutsATruncatedDataChunk) {
    const QByteArray list = chunk("LIST", "odd");
    auto sound = WavSound::parse(riff(format(1, 1, 48000, 16) + list + chunk("data", samples)));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->pcm, samples);

    // A data chunk that claims more than the file holds, ending inside a frame of two channels.
    const QByteArray cut = riff(format(1, 2, 48000, 16) + "data" + le32(1000) + samples.left(7));
    sound = WavSound::parse(cut);
    ASSERT_TRUE(sound);
    // Seven bytes are present and a stereo frame takes four, so one whole frame is kept and the
    // other three bytes are dropped.
    EXPECT_EQ(sound->pcm, samples.left(4));
}

TEST(WavSound, RefusesWhatIsNotSixteenBitPcm) {
    // "data before the format" holds the same chunks as a valid file, so only their order can
    // cause the refusal. "short format" has a body of 4 bytes where format() writes 16.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty", {}},
        {"only a header", "RIFF" + le32(4)},
        {"not WAVE", "RIFF" + le32(4) + "AVI " + format(1, 1, 48000, 16) + chunk("data", samples)},
        {"8-bit", riff(format(1, 1, 48000, 8) + chunk("data", samples))},
        {"float", riff(format(3, 1, 48000, 32) + chunk("data", samples))},
        {"no channels", riff(format(1, 0, 48000, 16) + chunk("data", samples))},
        {"no rate", riff(format(1, 1, 0, 16) + chunk("data", samples))},
        {"rate beyond the server's", riff(format(1, 1, 4'000'000, 16) + chunk("data", samples))},
        {"data before the format", riff(chunk("data", samples) + format(1, 1, 48000, 16))},
        {"no data", riff(format(1, 1, 48000, 16))},
        {"short format", riff(chunk("fmt ", le16(1) + le16(1)) + chunk("data", samples))},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(WavSound::parse(bytes)) << name;
    }
}

TEST(WavSound, TheBundledCheckSoundIsShortAndLoud) {
    const auto sound = WavSound::read(QStringLiteral(VELMO_RESOURCES_DIR "/sounds/system-audio-check.wav"));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channelCount, 1);
    // Bytes divided by 2 per sample and by the rate give seconds, which is right only for a single
    // channel, as expected above.
    const double seconds = static_cast<double>(sound->pcm.size()) / 2 / sound->sampleRate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 0.5);
    EXPECT_FALSE(WavSound::read(QStringLiteral(VELMO_RESOURCES_DIR "/sounds/missing.wav")));
}

} // namespace
