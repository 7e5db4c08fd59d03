#pragma once

#include <memory>
#include <span>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

namespace velmo::core {

// In-process voice processing of one mono float stream: echo cancellation against a reference of
// what the computer plays (the far end) and noise suppression, in 10 ms frames, by
// webrtc-audio-processing. (Its high-pass filter stays off: together with the canceller it turns
// 16 kHz audio into NaN within a second.) Not synchronised: the reference and the near end are fed
// from one thread (the sound-server loop), in the order their audio arrives.
//
// The near end is held back by a few frames before it is processed, so that reference audio
// arriving a fragment after its echo has still been analysed in time.
class EchoCanceller {
public:
    static constexpr int frameMilliseconds = 10;
    static constexpr int nearEndLagFrames = 3;

    // Nothing when the processor cannot be made for `sampleRate` (8, 16, 32 or 48 kHz); `status`
    // then holds its error code.
    static std::unique_ptr<EchoCanceller> create(int sampleRate, int& status);
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller&) = delete;
    EchoCanceller& operator=(const EchoCanceller&) = delete;

    int sampleRate() const { return sampleRate_; }
    static bool supportsRate(int sampleRate);

    // Far-end samples, any count.
    void addReference(std::span<const float> samples);
    // Near-end samples, any count; the processed samples that are ready are appended to `output`.
    void process(std::span<const float> samples, std::vector<float>& output);

private:
    EchoCanceller(std::unique_ptr<webrtc::AudioProcessing> processor, int sampleRate);

    std::unique_ptr<webrtc::AudioProcessing> processor_;
    int sampleRate_;
    std::size_t frameSamples_;
    std::vector<float> reference_;
    std::vector<float> nearEnd_;
    std::vector<float> frame_;
};

} // namespace velmo::core
