/*
 * Turns buffers of one format into another in a fixed order of steps: channels are mapped first,
 * then, where the rates differ, the samples are low-passed (going down only) and resampled, and
 * last they are written in the target's sample type and layout. Between the steps samples travel
 * as interleaved floats in the target's channel count, which is why the filter and the resampler
 * are both made for that count. Both keep state across calls, so one converter serves one stream,
 * fed in order.
 */
#include "Audio/AudioFormatConverter.h"

#include <algorithm>
#include <cmath>
#include <samplerate.h>

namespace velmo::core {

namespace {

// Going down in rate, libsamplerate's sinc filters cost several times the capture thread's
// budget (its filter widens with the ratio), so our short low-pass removes what would fold back
// and linear interpolation takes the samples (at a whole-number ratio, exactly every n-th one).
// Going up, the fastest sinc filter is cheap enough and keeps images out.
constexpr int kDownsamplingType = SRC_LINEAR;
constexpr int kUpsamplingType = SRC_SINC_FASTEST;
// The filter's transition band is centred at this share of the target rate.
constexpr double kCutoff = 0.45;

// 16-bit samples are divided by 32768, so -32768 reads as exactly -1 and 16384 as 0.5. A buffer
// without float channels is taken to hold 16-bit ones.
float sampleAt(const AudioBuffer& buffer, int channel, qsizetype frame) {
    const qsizetype index = frame * buffer.stride();
    if (const float* samples = buffer.floatChannel(channel)) {
        return samples[index];
    }
    return static_cast<float>(buffer.int16Channel(channel)[index]) / 32768.0f;
}

qint16 toInt16(float value) {
    return static_cast<qint16>(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

std::unique_ptr<AudioFormatConverter> AudioFormatConverter::create(const AudioFormat& source,
                                                                   const AudioFormat& target) {
    if (!source.isValid() || !target.isValid()) {
        return nullptr;
    }
    SRC_STATE* resampler = nullptr;
    if (source.sampleRate != target.sampleRate) {
        const double ratio = target.sampleRate / source.sampleRate;
        // src_new is not told the ratio, so one the library cannot handle is turned down here and
        // not at the first buffer.
        if (src_is_valid_ratio(ratio) == 0) {
            return nullptr;
        }
        const bool down = target.sampleRate < source.sampleRate;
        int error = 0;
        resampler = src_new(down ? kDownsamplingType : kUpsamplingType, target.channelCount, &error);
        if (resampler == nullptr) {
            return nullptr;
        }
    }
    auto converter =
        std::unique_ptr<AudioFormatConverter>(new AudioFormatConverter(source, target, resampler));
    // The cutoff is a share of the source rate, because the filter runs before the resampler: from
    // 48000 to 16000 it is 0.45 * 16000 / 48000 = 0.15, or 7200 Hz, below the 8000 Hz the target
    // can carry.
    if (target.sampleRate < source.sampleRate) {
        converter->filter_.emplace(kCutoff * target.sampleRate / source.sampleRate, target.channelCount);
    }
    return converter;
}

AudioFormatConverter::AudioFormatConverter(const AudioFormat& source, const AudioFormat& target,
                                           SRC_STATE_tag* resampler)
    : source_(source), target_(target), resampler_(resampler) {}

AudioFormatConverter::~AudioFormatConverter() {
    if (resampler_ != nullptr) {
        src_delete(resampler_);
    }
}

bool AudioFormatConverter::convert(const AudioBuffer& input, AudioBuffer& output) {
    if (input.format() != source_ || output.format() != target_) {
        return false;
    }
    mix(input);
    const qsizetype frames = input.frameLength();
    if (resampler_ == nullptr) {
        const qsizetype count = std::min(frames, output.frameCapacity());
        write(mixed_.data(), count, output);
        return true;
    }

    if (filter_) {
        filter_->process(mixed_.data(), frames);
    }
    const int channels = target_.channelCount;
    const auto capacity = static_cast<std::size_t>(output.frameCapacity() * channels);
    if (resampled_.size() < capacity) {
        resampled_.resize(capacity);
    }
    SRC_DATA data{};
    data.src_ratio = target_.sampleRate / source_.sampleRate;
    // More buffers follow, so the resampler holds on to what it needs for the next call; a short
    // input can therefore yield zero frames and still return true.
    data.end_of_input = 0;
    qsizetype consumed = 0;
    qsizetype produced = 0;
    // The resampler may stop early when its output is full; hand it the rest until it takes no
    // more, so the whole buffer enters its state.
    while (consumed < frames && produced < output.frameCapacity()) {
        // libsamplerate counts frames while these pointers step over floats, hence the factor:
        // after 100 stereo frames the next input starts at float 200.
        data.data_in = mixed_.data() + consumed * channels;
        data.input_frames = static_cast<long>(frames - consumed);
        data.data_out = resampled_.data() + produced * channels;
        data.output_frames = static_cast<long>(output.frameCapacity() - produced);
        if (src_process(resampler_, &data) != 0) {
            return false;
        }
        // Without progress on either side another call would change nothing and the loop would not
        // end.
        if (data.input_frames_used == 0 && data.output_frames_gen == 0) {
            break;
        }
        consumed += data.input_frames_used;
        produced += data.output_frames_gen;
    }
    write(resampled_.data(), produced, output);
    return true;
}

void AudioFormatConverter::mix(const AudioBuffer& input) {
    const qsizetype frames = input.frameLength();
    const int sourceChannels = source_.channelCount;
    const int targetChannels = target_.channelCount;
    const auto size = static_cast<std::size_t>(frames * targetChannels);
    if (mixed_.size() < size) {
        mixed_.resize(size);
    }
    float* out = mixed_.data();
    if (targetChannels == 1) {
        const float scale = 1.0f / static_cast<float>(sourceChannels);
        for (qsizetype f = 0; f < frames; ++f) {
            float sum = 0;
            for (int c = 0; c < sourceChannels; ++c) {
                sum += sampleAt(input, c, f);
            }
            out[f] = sourceChannels == 1 ? sum : sum * scale;
        }
        return;
    }
    for (qsizetype f = 0; f < frames; ++f) {
        for (int c = 0; c < targetChannels; ++c) {
            float value = 0;
            // The mono case is tested first; by index alone, a mono source would reach only target
            // channel 0.
            if (sourceChannels == 1) {
                value = sampleAt(input, 0, f);
            } else if (c < sourceChannels) {
                value = sampleAt(input, c, f);
            }
            out[f * targetChannels + c] = value;
        }
    }
}

void AudioFormatConverter::write(const float* interleaved, qsizetype frames, AudioBuffer& output) const {
    const int channels = target_.channelCount;
    output.setFrameLength(frames);
    const int stride = output.stride();
    for (int c = 0; c < channels; ++c) {
        if (float* samples = output.floatChannel(c)) {
            for (qsizetype f = 0; f < frames; ++f) {
                samples[f * stride] = interleaved[f * channels + c];
            }
        } else {
            qint16* values = output.int16Channel(c);
            for (qsizetype f = 0; f < frames; ++f) {
                values[f * stride] = toInt16(interleaved[f * channels + c]);
            }
        }
    }
}

} // namespace velmo::core
