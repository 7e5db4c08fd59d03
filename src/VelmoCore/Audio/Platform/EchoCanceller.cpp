/*
 * Cuts two mono sample streams of arbitrary block sizes into fixed frames and runs them through
 * one WebRTC processor. The far end is analysed in addReference, and process then uses that
 * analysis to clean the near end. Each stream keeps its unfinished tail in its own buffer between
 * calls, but both borrow frame_ as scratch space. Instances come out of create, with the processor
 * already configured.
 */
#include "Audio/Platform/EchoCanceller.h"

#include <algorithm>
#include <webrtc/modules/audio_processing/include/audio_processing.h>

namespace velmo::core {

bool EchoCanceller::supportsRate(int sampleRate) {
    return sampleRate == 8000 || sampleRate == 16000 || sampleRate == 32000 || sampleRate == 48000;
}

std::unique_ptr<EchoCanceller> EchoCanceller::create(int sampleRate, int& status) {
    if (!supportsRate(sampleRate)) {
        status = webrtc::AudioProcessing::kBadSampleRateError;
        return nullptr;
    }
    // The far end reaches us through the server, whose delay we cannot know exactly: let the
    // canceller find it, over a longer filter.
    webrtc::Config config;
    // Config takes ownership of the objects passed to Set, so the bare new needs no matching
    // delete.
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    std::unique_ptr<webrtc::AudioProcessing> processor(webrtc::AudioProcessing::Create(config));
    if (!processor) {
        status = webrtc::AudioProcessing::kCreationFailedError;
        return nullptr;
    }
    const auto mono = webrtc::AudioProcessing::kMono;
    // The list is evaluated in order and in full, even after a step has failed; the loop below
    // then reports the first error.
    const int steps[] = {
        processor->Initialize(sampleRate, sampleRate, sampleRate, mono, mono, mono),
        processor->echo_cancellation()->enable_drift_compensation(false),
        processor->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kHighSuppression),
        processor->echo_cancellation()->Enable(true),
        processor->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate),
        processor->noise_suppression()->Enable(true),
    };
    for (const int step : steps) {
        if (step != webrtc::AudioProcessing::kNoError) {
            status = step;
            return nullptr;
        }
    }
    status = webrtc::AudioProcessing::kNoError;
    return std::unique_ptr<EchoCanceller>(new EchoCanceller(std::move(processor), sampleRate));
}

// Supported rates are multiples of 1000, so the integer division is exact: 16000 / 1000 * 10 gives
// frames of 160 samples.
EchoCanceller::EchoCanceller(std::unique_ptr<webrtc::AudioProcessing> processor, int sampleRate)
    : processor_(std::move(processor)), sampleRate_(sampleRate),
      frameSamples_(static_cast<std::size_t>(sampleRate / 1000 * frameMilliseconds)) {
    frame_.resize(frameSamples_);
}

EchoCanceller::~EchoCanceller() = default;

// At 16 kHz, 100 samples left over plus 300 new ones make 400: two frames of 160 are analysed and
// 80 wait for the next call.
void EchoCanceller::addReference(std::span<const float> samples) {
    const webrtc::StreamConfig stream(sampleRate_, 1);
    reference_.insert(reference_.end(), samples.begin(), samples.end());
    std::size_t used = 0;
    while (reference_.size() - used >= frameSamples_) {
        std::copy_n(reference_.begin() + static_cast<std::ptrdiff_t>(used), frameSamples_, frame_.begin());
        float* channels[] = {frame_.data()};
        processor_->ProcessReverseStream(channels, stream, stream, channels);
        used += frameSamples_;
    }
    reference_.erase(reference_.begin(), reference_.begin() + static_cast<std::ptrdiff_t>(used));
}

void EchoCanceller::process(std::span<const float> samples, std::vector<float>& output) {
    const webrtc::StreamConfig stream(sampleRate_, 1);
    nearEnd_.insert(nearEnd_.end(), samples.begin(), samples.end());
    std::size_t used = 0;
    // A frame leaves only when three more are queued behind it. At 16 kHz that takes 640 samples:
    // with 1000 queued, three frames (480 samples) go out and 520 stay.
    while (nearEnd_.size() - used >= frameSamples_ * (nearEndLagFrames + 1)) {
        std::copy_n(nearEnd_.begin() + static_cast<std::ptrdiff_t>(used), frameSamples_, frame_.begin());
        float* channels[] = {frame_.data()};
        // The processor expects a delay before each ProcessStream call while echo cancellation is
        // on, so this stays inside the loop. The value is the hold-back, 3 * 10 = 30 ms.
        processor_->set_stream_delay_ms(nearEndLagFrames * frameMilliseconds);
        processor_->ProcessStream(channels, stream, stream, channels);
        output.insert(output.end(), frame_.begin(), frame_.end());
        used += frameSamples_;
    }
    nearEnd_.erase(nearEnd_.begin(), nearEnd_.begin() + static_cast<std::ptrdiff_t>(used));
}

} // namespace velmo::core
