/*
 * Records the default sink's monitor in two steps: plan picks the source and format from a server
 * snapshot, and createTapAndStart opens a stream for them. After a successful start the supervisor
 * calls rebuildIfNeeded, which takes the same steps again if the stream no longer fits. Stream,
 * buffer and handler are shared with the loop thread and are touched under its lock; plan, which
 * waits for a server round trip, is called outside it.
 */
#include "Audio/SystemAudioTap.h"

#include "Audio/Platform/PulseSampleSpec.h"
#include "Audio/Platform/SoundServerSnapshot.h"

#include <cstring>

namespace velmo::core {

// The server mask subscribes to server-wide changes, such as a new default sink.
SystemAudioTap::SystemAudioTap(PulseContext& context, Scheduler& scheduler, bool excludesOwnAudio)
    : context_(context), supervisor_(context, scheduler, PA_SUBSCRIPTION_MASK_SERVER),
      excludesOwnAudio_(excludesOwnAudio) {}

SystemAudioTap::~SystemAudioTap() {
    stop();
}

Expected<void, AudioCaptureError> SystemAudioTap::start(Handler handler, InterruptionHandler interrupted) {
    stop();
    // Set before the stream exists, so that the first fragment already finds its handler.
    context_.withLock([&](pa_context*) { handler_ = std::move(handler); });
    const auto chosen = plan();
    if (!chosen) {
        return Unexpected{chosen.error()};
    }
    if (auto started = createTapAndStart(*chosen); !started) {
        return started;
    }
    isRunning_ = true;
    // Watching begins only after success: a failed start is reported to the caller and not
    // retried.
    supervisor_.watch([this] { return rebuildIfNeeded(); }, std::move(interrupted));
    return {};
}

void SystemAudioTap::stop() {
    // The watch ends first, so that the supervisor does not rebuild the stream that is taken down
    // next.
    supervisor_.unwatch();
    context_.withLock([&](pa_context*) {
        stream_.reset();
        buffer_.reset();
        handler_ = {};
    });
    isRunning_ = false;
}

// Follows a chain of names: default sink, its monitor source, that source's spec, and the capture
// format for the spec. Each missing link has its own error.
Expected<SystemAudioTap::Plan, AudioCaptureError> SystemAudioTap::plan() const {
    const auto snapshot = SoundServerSnapshot::read(context_);
    const SoundServerSnapshot::Sink* sink = snapshot ? snapshot->sink(snapshot->defaultSink) : nullptr;
    if (sink == nullptr) {
        return Unexpected{AudioCaptureError{QStringLiteral("Finding the output device"), 0,
                                            QStringLiteral("no sound server or output device was found")}};
    }
    const SoundServerSnapshot::Source* monitor = snapshot->source(sink->monitorSource);
    if (monitor == nullptr) {
        return Unexpected{AudioCaptureError{QStringLiteral("Reading the output device identifier"), 0,
                                            QStringLiteral("the output device has nothing to record from")}};
    }
    const auto format = PulseSampleSpec::captureFormat(monitor->spec);
    if (!format) {
        return Unexpected{AudioCaptureError{QStringLiteral("Reading the system audio format"),
                                            AudioCaptureError::fourCharCode("unop"),
                                            QStringLiteral("the output's sample format cannot be recorded")}};
    }
    return Plan{monitor->name, *format};
}

Expected<void, AudioCaptureError> SystemAudioTap::createTapAndStart(const Plan& plan) {
    Expected<void, AudioCaptureError> result;
    context_.withLock([&](pa_context* context) {
        // The old stream goes first, so a failed attempt leaves none and the next rebuildIfNeeded
        // sees that one is needed.
        stream_.reset();
        if (context == nullptr) {
            result =
                Unexpected{AudioCaptureError{QStringLiteral("Finding the output device"), 0,
                                             QStringLiteral("no sound server or output device was found")}};
            return;
        }
        // Room for a few fragments keeps the delivery free of allocations.
        buffer_ =
            AudioBuffer::create(plan.format, static_cast<qsizetype>(plan.format.sampleRate *
                                                                    PulseRecordStream::fragmentSeconds * 4));
        // Both run on the loop's thread. A dead stream is not replaced there; the supervisor is
        // asked for a restart, and the rebuild follows on the main thread.
        PulseRecordStream::Handlers handlers{
            [this](std::span<const std::byte> frames) { deliverLocked(frames); },
            [this] { supervisor_.requestRestart(); }};
        stream_ = PulseRecordStream::create(context, plan.format, "System audio", std::move(handlers));
        if (!stream_ || !buffer_) {
            result = Unexpected{AudioCaptureError::soundServer(
                QStringLiteral("Creating the system audio tap"), pa_context_errno(context))};
            stream_.reset();
            return;
        }
        if (const int status = stream_->connect(plan.monitor); status != 0) {
            result = Unexpected{
                AudioCaptureError::soundServer(QStringLiteral("Starting system audio capture"), status)};
            stream_.reset();
        }
    });
    return result;
}

Expected<void, AudioCaptureError> SystemAudioTap::rebuildIfNeeded() {
    if (!isRunning_) {
        return {};
    }
    const auto chosen = plan();
    bool fits = false;
    context_.withLock([&](pa_context*) {
        const bool healthy = stream_ && !stream_->hasFailed();
        // Without a plan there is nothing to compare, so a healthy stream is kept and a failed
        // snapshot does not end a working capture. The plan's error is returned only when the
        // stream is unhealthy too.
        fits = chosen ? healthy && stream_->source() == chosen->monitor && stream_->format() == chosen->format
                      : healthy;
    });
    if (fits) {
        return {};
    }
    if (!chosen) {
        return Unexpected{chosen.error()};
    }
    return createTapAndStart(*chosen);
}

void SystemAudioTap::deliverLocked(std::span<const std::byte> frames) {
    const AudioFormat& format = buffer_->format();
    const std::size_t frameBytes = static_cast<std::size_t>(format.channelCount) * format.bytesPerSample();
    // With two channels of 4 bytes a frame has 8 bytes, so 38400 bytes make 4800 frames; an
    // incomplete frame at the end is left out.
    const auto count = static_cast<qsizetype>(frames.size() / frameBytes);
    if (count == 0 || !handler_) {
        return;
    }
    // The larger buffer is kept for later fragments. If it cannot be made, this fragment is
    // dropped and the old buffer stays.
    if (count > buffer_->frameCapacity()) {
        auto larger = AudioBuffer::create(format, count);
        if (!larger) {
            return;
        }
        buffer_ = std::move(larger);
    }
    buffer_->setFrameLength(count);
    std::memcpy(buffer_->block(0).data(), frames.data(), static_cast<std::size_t>(count) * frameBytes);
    handler_(*buffer_);
}

} // namespace velmo::core
