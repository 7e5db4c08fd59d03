/*
 * Plays one line at a time: play() ends the previous line, scales the samples and opens a stream,
 * whose write callback feeds the server until the samples run out and then asks for a drain. The
 * end of the drain, or a failed stream, travels from the loop thread to the main thread as a
 * posted task with the line's number. stop() and each new line raise that number, so a late task
 * finds a mismatch and does nothing.
 */
#include "Services/Platform/PulseSpeechPlayer.h"

#include "Audio/Platform/PulseContext.h"
#include "Runtime/Scheduler.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <pulse/stream.h>
#include <pulse/timeval.h>

namespace velmo::app {

// Held by a shared_ptr so that posted ends can keep a weak one: once the player is gone, locking
// it fails and they leave the player alone.
struct PulseSpeechPlayer::Lines {
    quint64 current = 0;
};

// One line's stream. Lives under the loop lock; its callbacks run on the loop thread.
class PulseSpeechPlayer::Playback {
public:
    using Ended = std::function<void()>;

    static std::unique_ptr<Playback> create(pa_context* context, const pa_sample_spec& spec,
                                            QByteArray samples, Ended ended) {
        pa_stream* stream = pa_stream_new(context, "Interviewer voice", &spec, nullptr);
        if (stream == nullptr) {
            return nullptr;
        }
        // From here the Playback owns the stream, so a failed connect below releases it through
        // the destructor.
        auto playback = std::unique_ptr<Playback>(new Playback(stream, std::move(samples), std::move(ended)));
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<uint32_t>(-1);
        // The only field not left to the server: 0.05 s at 22050 Hz mono is 1102 whole samples, so
        // 2204 bytes.
        attributes.tlength = static_cast<uint32_t>(
            pa_usec_to_bytes(static_cast<pa_usec_t>(bufferSeconds * PA_USEC_PER_SEC), &spec));
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(-1);
        if (pa_stream_connect_playback(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0) {
            return nullptr;
        }
        return playback;
    }

    // Callbacks that carry `this` are removed first, since the stream may outlive this object
    // while the server is still making or ending it.
    ~Playback() {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) {
            // What the server holds of the line is dropped, not played out.
            if (pa_operation* flush = pa_stream_flush(stream_, nullptr, nullptr)) {
                pa_operation_unref(flush);
            }
            pa_stream_disconnect(stream_);
        } else if (state == PA_STREAM_CREATING) {
            // Not made yet, so it cannot be ended now: end it as soon as it is made.
            pa_stream_set_state_callback(
                stream_,
                [](pa_stream* stream, void*) {
                    // Uses only the stream passed in, because the Playback is gone by the time
                    // this runs.
                    if (pa_stream_get_state(stream) == PA_STREAM_READY) {
                        pa_stream_disconnect(stream);
                    }
                },
                nullptr);
        }
        // Cancelled so that onDrained is not called with a pointer to a destroyed Playback.
        if (drain_ != nullptr) {
            pa_operation_cancel(drain_);
            pa_operation_unref(drain_);
        }
        pa_stream_unref(stream_);
    }

    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

private:
    Playback(pa_stream* stream, QByteArray samples, Ended ended)
        : stream_(stream), samples_(std::move(samples)), ended_(std::move(ended)) {
        // Set before the stream is connected, so the first request for samples and an early
        // failure both arrive.
        pa_stream_set_write_callback(stream_, &Playback::onWrite, this);
        pa_stream_set_state_callback(stream_, &Playback::onStateChanged, this);
    }

    static void onWrite(pa_stream* stream, std::size_t bytes, void* userdata) {
        auto* self = static_cast<Playback*>(userdata);
        // Writes the smaller of what is left and what is asked for: with 3000 bytes left and 2204
        // asked, 2204 go now and 796 remain for the next request.
        const qsizetype left = self->samples_.size() - self->written_;
        const auto count = std::min<qsizetype>(left, qsizetype(bytes));
        if (count > 0) {
            pa_stream_write(stream, self->samples_.constData() + self->written_, std::size_t(count), nullptr,
                            0, PA_SEEK_RELATIVE);
            self->written_ += count;
        }
        // With all samples handed over, the drain tells when they have been played. If it cannot
        // be started, the line ends at once, as no other callback would report it.
        if (self->written_ == self->samples_.size() && self->drain_ == nullptr) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            self->drain_ = pa_stream_drain(stream, &Playback::onDrained, self);
            if (self->drain_ == nullptr) {
                self->end();
            }
        }
    }

    static void onDrained(pa_stream*, int, void* userdata) { static_cast<Playback*>(userdata)->end(); }

    static void onStateChanged(pa_stream* stream, void* userdata) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            static_cast<Playback*>(userdata)->end();
        }
    }

    // A drain and a state change may both report the end; taking the callback out before calling
    // it lets only the first through.
    void end() {
        if (auto ended = std::exchange(ended_, nullptr)) {
            ended();
        }
    }

    pa_stream* stream_;
    QByteArray samples_;
    qsizetype written_ = 0;
    pa_operation* drain_ = nullptr;
    Ended ended_;
};

namespace {

// The samples at `volume`, with a trailing odd byte dropped.
QByteArray scaled(const QByteArray& pcm, float volume) {
    QByteArray samples(pcm.size() / 2 * 2, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const qint16*>(pcm.constData());
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (qsizetype i = 0; i < samples.size() / 2; ++i) {
        // Rounded to the nearest value, halves away from zero: 1001 at volume 0.5 is 500.5 and
        // becomes 501.
        out[i] = qint16(std::clamp(std::lround(in[i] * double(volume)), -32768L, 32767L));
    }
    return samples;
}

} // namespace

PulseSpeechPlayer::PulseSpeechPlayer(core::PulseContext& context, core::Scheduler& mainThread)
    : context_(context), mainThread_(mainThread), lines_(std::make_shared<Lines>()) {}

PulseSpeechPlayer::~PulseSpeechPlayer() {
    stop();
}

SpeechPlayer::Start PulseSpeechPlayer::play(const core::SynthesizedSpeech& speech, float volume,
                                            std::function<void()> finished) {
    stop();
    pa_sample_spec spec{PA_SAMPLE_S16LE, 0, 1};
    // A rate outside 1 to PA_RATE_MAX becomes 0, which the validity check below rejects.
    spec.rate = speech.sampleRate > 0 && speech.sampleRate <= PA_RATE_MAX ? quint32(speech.sampleRate) : 0;
    if (speech.pcm.size() < 2 || pa_sample_spec_valid(&spec) == 0) {
        return Start::unplayable;
    }
    QByteArray samples = scaled(speech.pcm, std::clamp(volume, 0.0f, 1.0f));
    const quint64 line = ++lines_->current;
    // Runs on the loop thread, so it only posts; `this` is used on the main thread, after the weak
    // pointer has shown that the player still exists.
    auto ended = [&mainThread = mainThread_, lines = std::weak_ptr(lines_), line, this] {
        mainThread.post([lines, line, this] {
            const auto current = lines.lock();
            if (current && current->current == line) {
                onEnded(line);
            }
        });
    };
    context_.withLock([&](pa_context* context) {
        if (context != nullptr) {
            playback_ = Playback::create(context, spec, std::move(samples), std::move(ended));
        }
    });
    // Empty when there is no connection or the stream could not be made; `finished` is then
    // dropped without being called.
    if (!playback_) {
        return Start::refused;
    }
    finished_ = std::move(finished);
    return Start::playing;
}

// Does not call `finished`, and may be called with nothing playing.
void PulseSpeechPlayer::stop() {
    ++lines_->current;
    finished_ = nullptr;
    if (playback_) {
        context_.withLock([&](pa_context*) { playback_.reset(); });
    }
}

void PulseSpeechPlayer::onEnded(quint64 line) {
    if (line != lines_->current) {
        return;
    }
    // Ends the stream and makes every later end of this line stale.
    auto finished = std::exchange(finished_, nullptr);
    stop();
    // Called last and from a local, so that it may start the next line with play().
    if (finished) {
        finished();
    }
}

} // namespace velmo::app
