/*
 * Wraps one PulseAudio record stream and passes its audio to handlers as a continuous run of
 * bytes. create makes the stream and hooks up the callbacks, connect starts it, and onRead then
 * drains whatever has arrived. failed_ is shared by connect and onStateChanged, so a failure is
 * reported along one path only.
 */
#include "Audio/Platform/PulseRecordStream.h"

#include "Audio/Platform/PulseSampleSpec.h"
#include "Audio/Platform/PulseStreamEnd.h"

#include <pulse/error.h>
#include <pulse/timeval.h>

namespace velmo::core {

std::unique_ptr<PulseRecordStream> PulseRecordStream::create(pa_context* context, const AudioFormat& format,
                                                             const char* name, Handlers handlers) {
    const auto spec = PulseSampleSpec::from(format);
    if (context == nullptr || !spec) {
        return nullptr;
    }
    // No channel map: the server's default order for the channel count, as AudioFormat has it.
    pa_stream* stream = pa_stream_new(context, name, &*spec, nullptr);
    if (stream == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<PulseRecordStream>(new PulseRecordStream(stream, format, std::move(handlers)));
}

PulseRecordStream::PulseRecordStream(pa_stream* stream, const AudioFormat& format, Handlers handlers)
    : stream_(stream), format_(format), handlers_(std::move(handlers)) {
    pa_stream_set_read_callback(stream_, &PulseRecordStream::onRead, this);
    pa_stream_set_state_callback(stream_, &PulseRecordStream::onStateChanged, this);
}

PulseRecordStream::~PulseRecordStream() {
    // The callbacks hold a pointer to this object, so they are detached before the stream is
    // ended.
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    endPulseStream(stream_);
}

int PulseRecordStream::connect(const QByteArray& source, double fragment) {
    source_ = source;
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
    pa_buffer_attr attributes{};
    // The value -1 asks for the server's default. Only maxlength and fragsize matter for
    // recording; the other three apply to playback.
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    // For example, 0.1 s of 48 kHz stereo float is 4800 frames of 8 bytes, or 38400 bytes.
    attributes.fragsize =
        static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(fragment * PA_USEC_PER_SEC), spec));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source.constData(), &attributes, flags) < 0) {
        // The caller learns of this failure from the return value; the flag keeps onStateChanged
        // from also running the failed handler later.
        failed_ = true;
        return pa_context_errno(pa_stream_get_context(stream_));
    }
    return 0;
}

void PulseRecordStream::onRead(pa_stream* stream, std::size_t, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    for (;;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Zero bytes means the buffer is empty and there is nothing to drop. A null pointer with a
        // length is a hole, which does have to be dropped.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
            return;
        }
        // Record fragments always hold whole frames.
        if (self->handlers_.data) {
            if (data == nullptr) {
                // The buffer only grows, and new elements are zero, which is silence in both
                // 16-bit and float samples.
                if (self->silence_.size() < bytes) {
                    self->silence_.resize(bytes);
                }
                self->handlers_.data(std::span<const std::byte>(self->silence_.data(), bytes));
            } else {
                self->handlers_.data(std::span<const std::byte>(static_cast<const std::byte*>(data), bytes));
            }
        }
        // The fragment's memory is valid only until this call, so the handler must copy what it
        // wants to keep. Dropping also advances the next peek.
        pa_stream_drop(stream);
    }
}

void PulseRecordStream::onStateChanged(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !self->failed_) {
        self->failed_ = true;
        if (self->handlers_.failed) {
            self->handlers_.failed();
        }
    }
}

} // namespace velmo::core
