/*
 * Measures the work done on one captured audio buffer: converting and storing it in either sample
 * format, and computing its level. A single synthetic buffer is made before each timed loop and
 * reused. The converter and the history live across iterations, so they behave as on a continuous
 * stream.
 */
#include "Audio/AudioHistory.h"
#include "Audio/AudioLevel.h"
#include "Audio/StreamingAudioConverter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

using namespace velmo::core;

namespace {

// One 20 ms capture buffer of 48 kHz stereo float audio.
AudioBuffer captureBuffer() {
    auto buffer = AudioBuffer::create({48000, 2, SampleType::float32, true}, 960);
    buffer->setFrameLength(960);
    for (int f = 0; f < 960; ++f) {
        // A 440 Hz tone at amplitude 0.3. The 20 ms hold 8.8 periods, so repeated buffers do not
        // join smoothly.
        const float value = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * f / 48000.0));
        // The channels are interleaved, so one channel's samples lie two apart: frame 10 is at
        // index 20.
        buffer->floatChannel(0)[f * 2] = value;
        buffer->floatChannel(1)[f * 2] = -value;
    }
    return std::move(*buffer);
}

// What the capture thread does per buffer: convert to the recogniser's format and keep it in a
// 90 s history.
void convertAndStore(benchmark::State& state, SampleType targetType) {
    const AudioBuffer buffer = captureBuffer();
    StreamingAudioConverter converter({16000, 1, targetType, true});
    // At 20 ms a buffer, 90 s of audio corresponds to 4,500 iterations.
    AudioHistory history(16000, 90);
    for (auto _ : state) {
        auto converted = converter.convert(buffer);
        // A conversion may yield no buffer, and then nothing is stored.
        if (converted) {
            history.append(*converted);
        }
        benchmark::DoNotOptimize(converted);
    }
}

void BM_ConvertAndStoreToFloat(benchmark::State& state) {
    convertAndStore(state, SampleType::float32);
}
void BM_ConvertAndStoreToInt16(benchmark::State& state) {
    convertAndStore(state, SampleType::int16);
}

void BM_Level(benchmark::State& state) {
    const AudioBuffer buffer = captureBuffer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AudioLevel::rms(buffer));
    }
}

} // namespace

BENCHMARK(BM_ConvertAndStoreToFloat);
BENCHMARK(BM_ConvertAndStoreToInt16);
BENCHMARK(BM_Level);
