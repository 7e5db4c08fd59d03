#include "Services/PulseSoundPlayer.h"

#include "Audio/Platform/PulseStreamEnd.h"

#include <pulse/timeval.h>

namespace velmo::app {

namespace {

// A short target latency: the sound is heard within a few tens of milliseconds, and an idle
// output wakes up at that latency too.
constexpr pa_usec_t targetLatency = 50 * PA_USEC_PER_MSEC;

} // namespace

PulseSoundPlayer::PulseSoundPlayer(core::PulseContext& context, const QString& wavPath)
    : context_(context), sound_(WavSound::read(wavPath)) {}

PulseSoundPlayer::~PulseSoundPlayer() {
    context_.withLock([this](pa_context*) { releaseStreamLocked(); });
}

void PulseSoundPlayer::play() {
    if (!sound_) {
        return;
    }
    context_.withLock([this](pa_context* context) {
        releaseStreamLocked();
        if (context == nullptr) {
            return;
        }
        const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(sound_->sampleRate),
                                  static_cast<uint8_t>(sound_->channelCount)};
        stream_ = pa_stream_new(context, "Check sound", &spec, nullptr);
        if (stream_ == nullptr) {
            return;
        }
        written_ = 0;
        pa_stream_set_write_callback(stream_, &PulseSoundPlayer::onWritable, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(targetLatency, &spec));
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0) {
            releaseStreamLocked();
        }
    });
}

void PulseSoundPlayer::onWritable(pa_stream* stream, std::size_t bytes, void* userdata) {
    auto* self = static_cast<PulseSoundPlayer*>(userdata);
    const QByteArray& pcm = self->sound_->pcm;
    const auto chunk = std::min<qsizetype>(static_cast<qsizetype>(bytes), pcm.size() - self->written_);
    if (chunk <= 0) {
        return;
    }
    if (pa_stream_write(stream, pcm.constData() + self->written_, static_cast<std::size_t>(chunk), nullptr, 0,
                        PA_SEEK_RELATIVE) < 0) {
        return;
    }
    self->written_ += chunk;
    if (self->written_ == pcm.size()) {
        // Plays out what is buffered, shorter than the prebuffer as it may be; the stream then
        // idles until the next sound or the player's end.
        if (pa_operation* drain = pa_stream_drain(stream, nullptr, nullptr)) {
            pa_operation_unref(drain);
        }
    }
}

void PulseSoundPlayer::releaseStreamLocked() {
    if (stream_ == nullptr) {
        return;
    }
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    core::endPulseStream(stream_);
    stream_ = nullptr;
}

} // namespace velmo::app
