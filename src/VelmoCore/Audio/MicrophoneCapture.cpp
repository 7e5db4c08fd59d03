/*
 * Records from a source of the sound server, on request passes the sound through an echo
 * canceller, and hands it on in buffers of fixed size. plan picks source and format from the
 * server's current state, startEngine builds the streams from that plan, and restartIfNeeded,
 * called by the supervisor, compares a fresh plan with what runs and rebuilds on a difference. On
 * the loop thread, fragments go through processLocked when there is a canceller and end in
 * deliverLocked. The streams, canceller and buffers they share are changed under the loop lock.
 */
#include "Audio/MicrophoneCapture.h"

#include "Audio/AudioDevices.h"
#include "Audio/Platform/PulseSampleSpec.h"
#include "Audio/Platform/SoundServerSnapshot.h"

#include <algorithm>
#include <cstring>

namespace velmo::core {

namespace {

// Both the microphone and the echo reference are recorded in this format, so the canceller gets
// two mono signals of one rate.
const AudioFormat processedFormat{MicrophoneCapture::voiceProcessingRate, 1, SampleType::float32, true};

AudioCaptureError noInput() {
    return {QStringLiteral("Opening the microphone"), AudioCaptureError::fourCharCode("stop"),
            QStringLiteral("no input is available, or access to it was denied")};
}

} // namespace

MicrophoneCapture::MicrophoneCapture(PulseContext& context, Scheduler& scheduler)
    : context_(context), supervisor_(context, scheduler,
                                     static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER |
                                                                         PA_SUBSCRIPTION_MASK_SOURCE)) {}

MicrophoneCapture::~MicrophoneCapture() {
    stop();
}

Expected<void, AudioCaptureError> MicrophoneCapture::start(const Configuration& configuration,
                                                           Handler handler, InterruptionHandler interrupted) {
    stop();
    configuration_ = configuration;
    // Set before the engine starts, because the first buffer can come as soon as the stream
    // connects.
    context_.withLock([&](pa_context*) { handler_ = std::move(handler); });
    const auto chosen = plan();
    if (!chosen) {
        return Unexpected{chosen.error()};
    }
    if (auto started = startEngine(*chosen); !started) {
        return started;
    }
    isRunning_ = true;
    // Watching begins only after a good start: a first failure goes back to the caller and is not
    // retried.
    supervisor_.watch([this] { return restartIfNeeded(); }, std::move(interrupted));
    return {};
}

void MicrophoneCapture::stop() {
    // Unwatching first keeps a posted restart from rebuilding the engine after it is torn down.
    // Buffers are delivered with the loop lock held, so taking that lock next waits out a running
    // handler call.
    supervisor_.unwatch();
    context_.withLock([&](pa_context*) {
        stopEngineLocked();
        handler_ = {};
    });
    isRunning_ = false;
}

Expected<MicrophoneCapture::Plan, AudioCaptureError> MicrophoneCapture::plan() const {
    std::optional<AudioDeviceID> selected;
    if (configuration_.deviceUID) {
        selected = AudioDevices(context_).deviceID(*configuration_.deviceUID);
    }
    const auto snapshot = SoundServerSnapshot::read(context_);
    if (!snapshot) {
        return Unexpected{noInput()};
    }
    // A chosen source that is not there (or went in between) leaves the default in place.
    const SoundServerSnapshot::Source* source = selected ? snapshot->source(*selected) : nullptr;
    const bool isSelected = source != nullptr;
    if (source == nullptr) {
        source = snapshot->source(snapshot->defaultSource);
    }
    if (source == nullptr) {
        return Unexpected{noInput()};
    }
    const auto ownFormat = PulseSampleSpec::captureFormat(source->spec);
    if (!ownFormat) {
        return Unexpected{noInput()};
    }
    Plan chosen{source->name, configuration_.voiceProcessing ? processedFormat : *ownFormat, isSelected, {}};
    // Without a default sink the reference name stays empty, and startEngine then records the
    // microphone alone, still through the canceller.
    if (configuration_.voiceProcessing) {
        if (const auto* sink = snapshot->sink(snapshot->defaultSink)) {
            chosen.reference = sink->monitorSource;
        }
    }
    return chosen;
}

Expected<void, AudioCaptureError> MicrophoneCapture::startEngine(const Plan& plan) {
    // The canceller is made before the old engine is stopped, so a failure here leaves that one
    // running.
    std::unique_ptr<EchoCanceller> canceller;
    if (configuration_.voiceProcessing) {
        int status = 0;
        canceller = EchoCanceller::create(voiceProcessingRate, status);
        if (!canceller) {
            return Unexpected{AudioCaptureError{QStringLiteral("Switching on voice processing"), status}};
        }
    }
    Expected<void, AudioCaptureError> result;
    context_.withLock([&](pa_context* context) {
        stopEngineLocked();
        if (context == nullptr) {
            result = Unexpected{noInput()};
            return;
        }
        // The stream's handler reads canceller_ and pending_, so both are in place before the
        // stream connects.
        canceller_ = std::move(canceller);
        pending_ = AudioBuffer::create(plan.format, bufferFrames);
        // A tenth of a second is 4800 samples, room for five fragments of 0.02 s (960 samples
        // each) without growing on the loop thread.
        processed_.reserve(static_cast<std::size_t>(voiceProcessingRate / 10));
        PulseRecordStream::Handlers handlers{[this](std::span<const std::byte> frames) {
                                                 canceller_ ? processLocked(frames) : deliverLocked(frames);
                                             },
                                             [this] { supervisor_.requestRestart(); }};
        stream_ = PulseRecordStream::create(context, plan.format, "Microphone", std::move(handlers));
        const double fragment =
            canceller_ ? voiceProcessingFragmentSeconds : PulseRecordStream::fragmentSeconds;
        int status = stream_ ? stream_->connect(plan.source, fragment) : pa_context_errno(context);
        if (status != 0 || !pending_) {
            // Choosing the device and starting on it are one call on the sound server.
            result = Unexpected{
                AudioCaptureError::soundServer(plan.selected ? QStringLiteral("Selecting the microphone")
                                                             : QStringLiteral("Starting the microphone"),
                                               status)};
            stopEngineLocked();
            return;
        }
        if (!canceller_ || plan.reference.isEmpty()) {
            return;
        }
        PulseRecordStream::Handlers referenceHandlers{
            [this](std::span<const std::byte> frames) {
                canceller_->addReference(
                    {reinterpret_cast<const float*>(frames.data()), frames.size() / sizeof(float)});
            },
            [this] { supervisor_.requestRestart(); }};
        reference_ = PulseRecordStream::create(context, processedFormat, "Echo reference",
                                               std::move(referenceHandlers));
        status = reference_ ? reference_->connect(plan.reference, fragment) : pa_context_errno(context);
        // The microphone stream is already connected here, so a failing reference takes the whole
        // engine down; otherwise a half-built one would go on delivering.
        if (status != 0) {
            result = Unexpected{
                AudioCaptureError::soundServer(QStringLiteral("Switching on voice processing"), status)};
            stopEngineLocked();
        }
    });
    return result;
}

Expected<void, AudioCaptureError> MicrophoneCapture::restartIfNeeded() {
    if (!isRunning_) {
        return {};
    }
    const auto chosen = plan();
    bool fits = false;
    context_.withLock([&](pa_context*) {
        const bool healthy = stream_ && !stream_->hasFailed() && (!reference_ || !reference_->hasFailed());
        if (!chosen) {
            // Nothing to go by: keep a stream that still runs.
            fits = healthy;
            return;
        }
        const QByteArray reference = reference_ ? reference_->source() : QByteArray();
        // If the chosen source vanishes, plan falls back to the default, the names differ and the
        // engine is rebuilt. A missing reference stream counts as an empty name, which equals that
        // of a plan without a sink or without voice processing.
        fits = healthy && stream_->source() == chosen->source && stream_->format() == chosen->format &&
               reference == chosen->reference;
    });
    if (fits) {
        return {};
    }
    if (!chosen) {
        return Unexpected{chosen.error()};
    }
    return startEngine(*chosen);
}

// Needs the loop lock. The streams go first because their handlers use the members reset after
// them. A partly filled buffer is dropped, while handler_ stays, so that a restart delivers to the
// same one.
void MicrophoneCapture::stopEngineLocked() {
    stream_.reset();
    reference_.reset();
    canceller_.reset();
    pending_.reset();
    processed_.clear();
}

void MicrophoneCapture::processLocked(std::span<const std::byte> frames) {
    canceller_->process({reinterpret_cast<const float*>(frames.data()), frames.size() / sizeof(float)},
                        processed_);
    deliverLocked(std::as_bytes(std::span<const float>(processed_)));
    processed_.clear();
}

void MicrophoneCapture::deliverLocked(std::span<const std::byte> frames) {
    AudioBuffer& buffer = *pending_;
    const std::size_t frameBytes =
        static_cast<std::size_t>(buffer.format().channelCount) * buffer.format().bytesPerSample();
    while (!frames.empty()) {
        const qsizetype held = buffer.frameLength();
        // A fragment may complete the buffer midway: with 4000 frames held and 960 arriving, 96
        // fill it, it is handed out, and the next round stores the other 864.
        const qsizetype taken =
            std::min<qsizetype>(bufferFrames - held, static_cast<qsizetype>(frames.size() / frameBytes));
        buffer.setFrameLength(held + taken);
        const std::size_t bytes = static_cast<std::size_t>(taken) * frameBytes;
        std::memcpy(buffer.block(0).data() + static_cast<std::size_t>(held) * frameBytes, frames.data(),
                    bytes);
        frames = frames.subspan(bytes);
        if (buffer.frameLength() == bufferFrames) {
            if (handler_) {
                handler_(buffer);
            }
            buffer.setFrameLength(0);
        }
        // A full buffer is emptied above, so there is room on each round; taking nothing means
        // that less than one frame is left, and without this exit the loop would spin.
        if (taken == 0) {
            break;
        }
    }
}

} // namespace velmo::core
