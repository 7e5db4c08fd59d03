/*
 * Checks the header that WAVEncoder::wav puts before 16-bit PCM data, field by field, and the
 * inputs it refuses. The tests call the encoder directly and read numeric fields back at fixed
 * offsets through u32 and u16, which decode little-endian values. The refusals sit at the edges of
 * the header's 16-bit and 32-bit fields, where a block size, byte rate or chunk size would no
 * longer fit.
 */
#include "Audio/WAVEncoder.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>
#include <sys/mman.h>

using namespace velmo::core;

namespace {

quint32 u32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
quint16 u16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

TEST(WAVEncoder, WritesTheCanonicalHeaderThenTheBytes) {
    const QByteArray pcm("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    const auto wav = WAVEncoder::wav(pcm, 44100, 2);
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->size(), 52);
    EXPECT_EQ(wav->left(4), "RIFF");
    EXPECT_EQ(u32(*wav, 4), 8u + 36);
    EXPECT_EQ(wav->mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(*wav, 16), 16u);
    EXPECT_EQ(u16(*wav, 20), 1);
    EXPECT_EQ(u16(*wav, 22), 2);
    EXPECT_EQ(u32(*wav, 24), 44100u);
    // Byte rate is rate times channels times two bytes a sample: 44100 * 2 * 2 = 176400.
    EXPECT_EQ(u32(*wav, 28), 44100u * 4);
    EXPECT_EQ(u16(*wav, 32), 4);
    EXPECT_EQ(u16(*wav, 34), 16);
    EXPECT_EQ(wav->mid(36, 4), "data");
    EXPECT_EQ(u32(*wav, 40), 8u);
    EXPECT_EQ(wav->mid(44), pcm);
}

TEST(WAVEncoder, EmptyMonoClip) {
    const auto wav = WAVEncoder::wav({}, 16000, 1);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->size(), 44);
    EXPECT_EQ(u32(*wav, 4), 36u);
    EXPECT_EQ(u32(*wav, 40), 0u);
    EXPECT_EQ(u32(*wav, 28), 32000u);
    EXPECT_EQ(u16(*wav, 32), 2);
}

TEST(WAVEncoder, RefusesValuesThatOverflowTheHeader) {
    const qint64 limit = qint64{1} << 32;
    const struct {
        qint64 rate;
        int channels;
    } refused[] = {{16000, 32768},
                   {16000, -1},
                   {-1, 1},
                   {limit, 1},
                   {limit / 2, 1},
                   {limit / 4, 2},
                   // Rates whose byte rate overflows 64 bits, as a reply's "rate=" parameter can give.
                   {std::numeric_limits<qint64>::max(), 1},
                   {std::numeric_limits<qint64>::max() / 2, 2},
                   {std::numeric_limits<qint64>::min(), 1},
                   {std::numeric_limits<qint64>::max(), 32767}};
    // Two bytes a sample set the limits: 32768 channels need a block size of 65536, one more than
    // 16 bits hold, and 2^31 Hz mono needs a byte rate of 2^32, one more than 32 bits hold.
    for (const auto& c : refused) {
        EXPECT_FALSE(WAVEncoder::wav("ab", c.rate, c.channels))
            << c.rate << " Hz, " << c.channels << " channels";
    }
    // The largest values that still fit: a byte rate of 2^32 - 2 here, a block size of 65534
    // below.
    EXPECT_TRUE(WAVEncoder::wav("ab", limit / 2 - 1, 1));
    EXPECT_TRUE(WAVEncoder::wav("ab", 8000, 32767));
}

TEST(WAVEncoder, RefusesDataTooLongForTheChunkSize) {
    // Reserved address space only: the encoder must refuse without reading it.
    const qint64 size = (qint64{1} << 32) - 36;
    // The RIFF size counts 36 header bytes besides the data, so this length brings it to exactly
    // 2^32.
    void* memory = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    const auto data = QByteArray::fromRawData(static_cast<const char*>(memory), size);
    EXPECT_FALSE(WAVEncoder::wav(data, 16000, 1));
    munmap(memory, size);
}

} // namespace
