/*
 * These tests pin down how an audio buffer lays out its samples and which formats it refuses.
 * Interleaved audio is one block in which a channel's samples lie a stride apart, while planar
 * audio has a block for each channel. They also check that block sizes follow the frame length and
 * that copies share no samples.
 */
#include "Audio/AudioBuffer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace velmo::core;

namespace {

const AudioFormat kStereoFloat{48000, 2, SampleType::float32, true};
const AudioFormat kPlanarInt16{16000, 3, SampleType::int16, false};

TEST(AudioBuffer, RefusesInvalidFormatsAndCapacities) {
    // The last case is about overflow: a quarter of the largest qsizetype, times 2 channels of 4
    // bytes, is about twice what the type can hold.
    const struct {
        AudioFormat format;
        qsizetype capacity;
    } cases[] = {
        {kStereoFloat, 0},
        {kStereoFloat, -5},
        {{0, 2, SampleType::float32, true}, 10},
        {{std::nan(""), 2, SampleType::float32, true}, 10},
        {{48000, 0, SampleType::float32, true}, 10},
        {{48000, 33, SampleType::float32, true}, 10},
        {kStereoFloat, std::numeric_limits<qsizetype>::max() / 4},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(AudioBuffer::create(c.format, c.capacity).has_value())
            << c.format.sampleRate << " Hz, " << c.format.channelCount << " channels, capacity "
            << c.capacity;
    }
}

TEST(AudioBuffer, InterleavedChannelsShareOneBlockWithAStride) {
    auto buffer = AudioBuffer::create(kStereoFloat, 4);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->frameLength(), 0);
    EXPECT_EQ(buffer->stride(), 2);
    // Asking for the wrong sample type gives null, and so does a channel index past the last one.
    EXPECT_EQ(buffer->int16Channel(0), nullptr);
    EXPECT_EQ(buffer->floatChannel(2), nullptr);
    EXPECT_EQ(buffer->floatChannel(1), buffer->floatChannel(0) + 1);

    buffer->setFrameLength(3);
    ASSERT_EQ(buffer->blockCount(), 1);
    EXPECT_EQ(buffer->blockChannelCount(), 2);
    // The size follows the frames in use, not the capacity: 3 frames of 2 channels at 4 bytes are
    // 24 bytes, where the full 4 frames would be 32.
    EXPECT_EQ(buffer->block(0).size(), 3u * 2 * 4);
    EXPECT_TRUE(buffer->block(1).empty());
    // Lengths outside the range are clamped, so 9 becomes the capacity of 4 and -1 becomes 0.
    buffer->setFrameLength(9);
    EXPECT_EQ(buffer->frameLength(), 4);
    buffer->setFrameLength(-1);
    EXPECT_EQ(buffer->frameLength(), 0);
}

TEST(AudioBuffer, PlanarChannelsHaveABlockEachAndCopiesAreDeep) {
    auto buffer = AudioBuffer::create(kPlanarInt16, 5);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->stride(), 1);
    EXPECT_EQ(buffer->floatChannel(0), nullptr);
    buffer->setFrameLength(2);
    ASSERT_EQ(buffer->blockCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(buffer->block(c).size(), 4u);
        EXPECT_EQ(reinterpret_cast<const qint16*>(buffer->block(c).data()), buffer->int16Channel(c));
    }
    // Channels lie a whole capacity apart, here 5 samples, even though only 2 frames are in use.
    // Changing the frame length therefore moves no channel.
    EXPECT_EQ(buffer->int16Channel(1), buffer->int16Channel(0) + 5);

    buffer->int16Channel(2)[1] = 7;
    AudioBuffer copy = *buffer;
    // If the copy shared its samples, this write would turn the 7 in the first buffer into 9.
    copy.int16Channel(2)[1] = 9;
    EXPECT_EQ(buffer->int16Channel(2)[1], 7);
    EXPECT_EQ(copy.frameLength(), 2);
}

} // namespace
