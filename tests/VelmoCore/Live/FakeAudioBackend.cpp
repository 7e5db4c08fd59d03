/*
 * Stands in for microphone, system-audio tap and speech recogniser, so tests can run a session
 * without sound devices. The factories hand ownership to the caller and keep raw pointers for the
 * test to drive, which are valid only while the owner keeps the object. The objects made write to
 * the backend's one log, so its order shows how captures and recognisers were started, stopped and
 * released relative to each other.
 */
#include "FakeAudioBackend.h"

namespace velmo::test {

using namespace core;

FakeRecognizer::FakeRecognizer(Scheduler& scheduler, QStringList& log, QString name)
    : scheduler_(scheduler), log_(log), name_(std::move(name)) {}

FakeRecognizer::~FakeRecognizer() {
    log_.append(name_ + QStringLiteral(" gone"));
}

void FakeRecognizer::start(UpdateHandler update, ErrorHandler, ProgressHandler, StartCompletion completion) {
    log_.append(name_ + QStringLiteral(" start"));
    onUpdate = std::move(update);
    completion_ = std::move(completion);
}

void FakeRecognizer::completeStart(const Expected<void, QString>& result) {
    scheduler_.post([this, result] {
        // Taken out and cleared before the call, so a second completeStart finds nothing to call
        // and a completion that starts again keeps its new callback.
        if (auto completion = std::move(completion_)) {
            completion_ = nullptr;
            completion(result);
        }
    });
}

void FakeRecognizer::append(const AudioBuffer&) {}

void FakeRecognizer::finish(std::function<void()> completion) {
    log_.append(name_ + QStringLiteral(" finish"));
    // The last words go out before the handler is cleared and before the posted completion runs.
    if (lastWords && onUpdate) {
        onUpdate(*lastWords);
    }
    onUpdate = nullptr;
    scheduler_.post(std::move(completion));
}

std::optional<QByteArray> FakeRecognizer::recentAudio(double, double) const {
    return std::nullopt;
}

FakeCapture::FakeCapture(QStringList& log, QString name, std::optional<AudioCaptureError> failure)
    : log_(log), name_(std::move(name)), failure_(std::move(failure)) {}

FakeCapture::~FakeCapture() {
    if (running) {
        log_.append(name_ + QStringLiteral(" dropped running"));
    }
}

Expected<void, AudioCaptureError> FakeCapture::start(Handler h) {
    log_.append(name_ + QStringLiteral(" capture start"));
    // A failed start leaves `running` false, so the destructor logs nothing.
    if (failure_) {
        return Unexpected{*failure_};
    }
    handler = std::move(h);
    running = true;
    return {};
}

void FakeCapture::stop() {
    log_.append(name_ + QStringLiteral(" capture stop"));
    running = false;
    handler = nullptr;
}

std::unique_ptr<AudioCapturing> FakeAudioBackend::makeMicrophone(const std::optional<QString>&, bool) {
    auto capture = std::make_unique<FakeCapture>(log, QStringLiteral("mic"), microphoneFailure);
    captures.push_back(capture.get());
    return capture;
}

std::unique_ptr<AudioCapturing> FakeAudioBackend::makeSystemAudioTap(bool) {
    auto capture = std::make_unique<FakeCapture>(log, QStringLiteral("tap"), std::nullopt);
    captures.push_back(capture.get());
    return capture;
}

std::unique_ptr<SpeechRecognizing> FakeAudioBackend::makeRecognizer(const QString&, double history) {
    historySeconds.push_back(history);
    auto recognizer = std::make_unique<FakeRecognizer>(
        scheduler_, log, QStringLiteral("recognizer%1").arg(recognizers.size()));
    recognizers.push_back(recognizer.get());
    // The result is posted, so it still reaches a start() called after this returns, provided the
    // scheduler has not run in between.
    if (startAtOnce) {
        recognizer->completeStart({});
    }
    return recognizer;
}

} // namespace velmo::test
