/*
 * Measures the level of a running microphone capture and publishes it on the main thread. start()
 * replaces any earlier capture, the audio thread's handler thins out and measures the buffers, and
 * receive() lets a queued reading through only if its generation is still current. start() and
 * stop() both raise generation_, which is how a late reading is recognised.
 */
#include "Screens/Connect/MicrophonePreview.h"

#include "Audio/AudioLevel.h"
#include "Runtime/Clock.h"
#include "Screens/Connect/PreviewAudio.h"

#include <QMetaObject>
#include <limits>

namespace velmo::app {

MicrophonePreview::MicrophonePreview(PreviewAudio& audio, const core::Clock& clock, QObject* parent)
    : QObject(parent), audio_(audio), clock_(clock) {}

MicrophonePreview::~MicrophonePreview() {
    stop();
}

void MicrophonePreview::start(const QString& deviceUID) {
    // Stopping also sets the level to 0 and leaves capture_ null, the state in which a failed
    // start returns.
    stop();
    auto capture = audio_.makeMicrophone(deviceUID.isEmpty() ? std::nullopt : std::optional(deviceUID));
    const quint64 generation = ++generation_;
    // Touched by the audio thread alone: the handler runs there and nowhere else.
    auto lastPost = std::make_shared<double>(-std::numeric_limits<double>::infinity());
    const core::Clock& clock = clock_;
    const auto started = capture->start(
        [this, generation, lastPost, &clock](const core::AudioBuffer& buffer) {
            const double now = clock.monotonicNow();
            // The first buffer passes since the last post starts at minus infinity. With buffers
            // 0.01 apart from 0, the next one posted is at 0.04, as 0.03 is still under 1/30.
            if (now - *lastPost < levelInterval)
                return;
            *lastPost = now;
            const float level = core::AudioLevel::rms(buffer);
            // The capture stops before the preview goes, so `this` is alive while posting; Qt
            // drops the call if the preview is deleted before it runs.
            QMetaObject::invokeMethod(
                this, [this, generation, level] { receive(generation, level); }, Qt::QueuedConnection);
        },
        [](const std::optional<core::AudioCaptureError>&) {});
    if (!started) {
        setError(started.error().description());
        return;
    }
    capture_ = std::move(capture);
    setError(std::nullopt);
}

void MicrophonePreview::stop() {
    if (capture_) {
        capture_->stop();
        capture_.reset();
    }
    ++generation_;
    setLevel(0);
}

void MicrophonePreview::receive(quint64 generation, float level) {
    if (generation == generation_ && capture_)
        setLevel(level);
}

void MicrophonePreview::setLevel(float level) {
    if (level_ == level)
        return;
    level_ = level;
    emit levelChanged(level_);
}

void MicrophonePreview::setError(std::optional<QString> error) {
    if (error_ == error)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

} // namespace velmo::app
