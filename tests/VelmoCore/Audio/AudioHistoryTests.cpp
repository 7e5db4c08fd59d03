/*
 * These tests check a history that keeps the latest stretch of mono 16-bit audio and cuts clips
 * from it as WAV data. Samples are numbered from the first one ever appended, and the numbers go
 * on counting after old audio is dropped. Most tests append a ramp whose values show their own
 * position, then read a clip back and compare it. The last one compares the ring with a plain
 * array over many appends.
 */
#include "Audio/AudioHistory.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using namespace velmo::core;

namespace {

std::vector<qint16> pcmOf(const QByteArray& wav) {
    std::vector<qint16> samples;
    // The samples start after the 44-byte WAV header. Testing i + 1 keeps a lone last byte from
    // being read as half a sample.
    for (qsizetype i = 44; i + 1 < wav.size(); i += 2) {
        samples.push_back(qFromLittleEndian<qint16>(wav.constData() + i));
    }
    return samples;
}

std::vector<qint16> ramp(qint64 from, qint64 count) {
    std::vector<qint16> samples(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        // Up to 30000 a sample's value is its index, so a shifted clip is noticed at once. The
        // remainder keeps later values within 16 bits.
        samples[i] = static_cast<qint16>((from + i) % 30000);
    }
    return samples;
}

// Rate 1 Hz makes seconds and sample indices the same numbers: capacity 100, slack 10.
AudioHistory smallHistory() {
    return AudioHistory(1, 100);
}

TEST(AudioHistory, CapacityAndSlack) {
    const AudioHistory speech(16000, 90);
    // 16000 samples a second for 90 seconds make 1,440,000. The slack comes to ten seconds' worth
    // here and in the small history.
    EXPECT_EQ(speech.capacity(), 1'440'000);
    EXPECT_EQ(speech.slack(), 160'000);
    EXPECT_EQ(speech.sampleRate(), 16000);
    // A length of zero or NaN still gives room for one sample, so the capacity is not zero.
    const AudioHistory none(16000, 0);
    EXPECT_EQ(none.capacity(), 1);
    const AudioHistory odd(16000, std::nan(""));
    EXPECT_EQ(odd.capacity(), 1);
    const AudioHistory small = smallHistory();
    EXPECT_EQ(small.capacity(), 100);
    EXPECT_EQ(small.slack(), 10);
}

TEST(AudioHistory, TrimsToCapacityOnlyOnceSlackIsExceeded) {
    AudioHistory history = smallHistory();
    // 110 is exactly capacity plus slack, so nothing is dropped yet. The next sample makes 111,
    // and the history is cut to the latest 100, which start at index 11.
    history.append(ramp(0, 110));
    EXPECT_EQ(history.count(), 110);
    EXPECT_EQ(history.firstIndex(), 0);
    history.append(ramp(110, 1));
    EXPECT_EQ(history.count(), 100);
    EXPECT_EQ(history.firstIndex(), 11);
    EXPECT_EQ(pcmOf(*history.wav(0, 1000)), ramp(11, 100));
}

TEST(AudioHistory, ClipsAreCutToTheHeldSpan) {
    AudioHistory history = smallHistory();
    history.append(ramp(0, 111)); // holds 11 ..< 111
    // The end is exclusive and fractions are cut off: 20.7 to 30.2 gives samples 20 to 29, and -5
    // to 12.9 gives only sample 11. Ends beyond the held audio are pulled in, so 105 to 500 gives
    // the 6 samples from 105 to 110.
    const struct {
        double from;
        double to;
        qint64 first;
        qint64 count;
    } cases[] = {
        {20, 30, 20, 10},   {0, 15, 11, 4},       {-5, 12.9, 11, 1},
        {105, 500, 105, 6}, {20.7, 30.2, 20, 10}, {-1e18, 1e18, 11, 100},
    };
    for (const auto& c : cases) {
        const auto wav = history.wav(c.from, c.to);
        ASSERT_TRUE(wav) << c.from << " to " << c.to;
        EXPECT_EQ(pcmOf(*wav), ramp(c.first, c.count)) << c.from << " to " << c.to;
    }
}

TEST(AudioHistory, SpansOutsideTheHeldAudioOrInvalidTimesGiveNothing) {
    AudioHistory history = smallHistory();
    history.append(ramp(0, 111));
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Besides empty and reversed spans, these cover both edges: 0 to 11 ends where the held audio
    // starts, and 111 to 200 starts where it ends. NaN, infinities and 1e300 are refused outright,
    // unlike the 1e18 that is merely clipped above.
    const std::pair<double, double> spans[] = {
        {30, 30},  {40, 30},   {0, 11},   {111, 200},  {nan, 50},
        {20, nan}, {-inf, 50}, {20, inf}, {20, 1e300}, {-1e300, 50},
    };
    for (const auto& [from, to] : spans) {
        EXPECT_FALSE(history.wav(from, to)) << from << " to " << to;
    }
    EXPECT_FALSE(AudioHistory(16000, 90).wav(0, 1));
}

TEST(AudioHistory, FloatSamplesBecomeSymmetric16Bit) {
    auto buffer = AudioBuffer::create({16000, 2, SampleType::float32, true}, 8);
    ASSERT_TRUE(buffer);
    // Values are clamped to -1 and 1, scaled by 32767 and cut towards zero, so 0.5 becomes 16383.5
    // and then 16383. NaN comes out as 32767, the same as full scale.
    const float values[] = {1.0f, 2.0f, -1.0f, -5.0f, 0.5f, std::nanf(""), -0.5f, 0.99999f};
    buffer->setFrameLength(8);
    for (int i = 0; i < 8; ++i) {
        buffer->floatChannel(0)[i * 2] = values[i];
        // The second channel holds a value that appears nowhere in the expected result, which
        // shows that only the first channel is kept.
        buffer->floatChannel(1)[i * 2] = 0.25f;
    }
    AudioHistory history(16000, 1);
    history.append(*buffer);
    const auto wav = history.wav(0, 1);
    ASSERT_TRUE(wav);
    EXPECT_EQ(pcmOf(*wav), (std::vector<qint16>{32767, 32767, -32767, -32767, 16383, 32767, -16383, 32766}));
    // In a WAV header the sample rate is at byte 24 and the channel count at byte 22. The count is
    // 1 although the buffer had two channels.
    EXPECT_EQ(qFromLittleEndian<quint32>(wav->constData() + 24), 16000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav->constData() + 22), 1);
}

TEST(AudioHistory, Int16BuffersAreKeptAsTheyAreAndOtherBuffersIgnored) {
    auto planar = AudioBuffer::create({8000.9, 2, SampleType::int16, false}, 3);
    ASSERT_TRUE(planar);
    planar->setFrameLength(3);
    for (int i = 0; i < 3; ++i) {
        // Starts at -32768, which the conversion from float does not produce, to show that 16-bit
        // samples are not scaled or clamped.
        planar->int16Channel(0)[i] = static_cast<qint16>(-32768 + i);
        planar->int16Channel(1)[i] = 5;
    }
    AudioHistory history(8000.9, 1);
    auto empty = AudioBuffer::create({8000.9, 1, SampleType::int16, true}, 3);
    // A new buffer has frame length 0 whatever its capacity, so appending it must add nothing.
    history.append(*empty);
    EXPECT_EQ(history.count(), 0);
    history.append(*planar);
    const auto wav = history.wav(0, 1);
    ASSERT_TRUE(wav);
    EXPECT_EQ(pcmOf(*wav), (std::vector<qint16>{-32768, -32767, -32766}));
    // The header holds whole numbers, so the rate of 8000.9 is cut to 8000.
    EXPECT_EQ(qFromLittleEndian<quint32>(wav->constData() + 24), 8000u);
}

// The ring must hold exactly what a plain array trimmed by the same rule would hold, across many
// wraps and appends of every size, including ones longer than the whole ring.
TEST(AudioHistory, RingMatchesTheTrimmedArrayModel) {
    AudioHistory history = smallHistory();
    std::vector<qint16> model;
    qint64 modelFirst = 0;
    qint64 written = 0;
    // The fixed seed gives the same sizes on every run, so a failing step can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> size(0, 40);
    for (int step = 0; step < 400; ++step) {
        // Every fiftieth step appends 250 samples, more than the 110 the history may hold at once.
        // The other steps add 0 to 40, so empty appends occur too.
        const qint64 count = step % 50 == 49 ? 250 : size(random);
        const auto samples = ramp(written, count);
        written += count;
        history.append(samples);
        model.insert(model.end(), samples.begin(), samples.end());
        // The same rule as in the history: nothing is dropped up to 110 samples, and beyond that
        // all but the latest 100 go.
        if (static_cast<qint64>(model.size()) > 110) {
            const qint64 drop = static_cast<qint64>(model.size()) - 100;
            model.erase(model.begin(), model.begin() + drop);
            modelFirst += drop;
        }
        ASSERT_EQ(history.firstIndex(), modelFirst) << "step " << step;
        ASSERT_EQ(history.count(), static_cast<qint64>(model.size())) << "step " << step;
        // The first appends may be empty, and a history without samples gives no clip.
        if (!model.empty()) {
            // The span from 0 to all that was written is cut to what is held, so the clip is the
            // whole ring in order and would show a mistake at the wrap.
            const auto wav = history.wav(0, static_cast<double>(written));
            ASSERT_TRUE(wav);
            ASSERT_EQ(pcmOf(*wav), model) << "step " << step;
        }
    }
}

} // namespace
