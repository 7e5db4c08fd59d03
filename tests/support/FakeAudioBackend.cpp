/*
 * Replaces audio capture and speech recognition with objects the test controls. The backend hands
 * each object it makes to the caller and keeps a raw pointer, through which the test sends
 * results. All of them write to the backend's one log, so it shows the order of calls across
 * objects. They hold references into the backend, which must therefore outlive them. Recognisers
 * complete start and finish through the scheduler, while a capture answers its start directly.
 */
#include "support/FakeAudioBackend.h"

namespace velmo::test {

using namespace core;

FakeRecognizer::FakeRecognizer(Scheduler& scheduler, QStringList& log, QString name)
    : scheduler_(scheduler), log_(log), name_(std::move(name)) {}

FakeRecognizer::~FakeRecognizer() {
    log_.append(name_ + QStringLiteral(" gone"));
}

void FakeRecognizer::start(UpdateHandler update, ErrorHandler error, ProgressHandler progress,
                           StartCompletion completion) {
    log_.append(name_ + QStringLiteral(" start"));
    onUpdate = std::move(update);
    // Lets the test report a failure as plain text, wrapped here into the error type the caller
    // expects.
    onError = [error = std::move(error)](const QString& message) { error(RecognizerError{message}); };
    onProgress = std::move(progress);
    completion_ = std::move(completion);
}

// May be called before start(), as makeRecognizer does: the completion is looked up only when the
// posted task runs. If start() has not been called by then, the task does nothing.
void FakeRecognizer::completeStart(const Expected<void, QString>& result) {
    Expected<void, SpeechStartError> started;
    if (!result) {
        started = Unexpected{SpeechStartError{RecognizerError{result.error()}}};
    }
    scheduler_.post([this, started] {
        // Moved out before the call, so a second completeStart finds nothing and the completion
        // runs once.
        if (auto completion = std::move(completion_)) {
            completion_ = nullptr;
            completion(started);
        }
    });
}

void FakeRecognizer::append(const AudioBuffer&) {
    ++appended;
}

void FakeRecognizer::finish(std::function<void()> completion) {
    log_.append(name_ + QStringLiteral(" finish"));
    // The last words go out inside this call, before the handler is cleared and before the
    // completion runs.
    if (lastWords && onUpdate) {
        onUpdate(*lastWords);
    }
    onUpdate = nullptr;
    if (finishDelay)
        finishing_ = scheduler_.singleShot(*finishDelay, std::move(completion));
    else
        scheduler_.post(std::move(completion));
}

std::optional<QByteArray> FakeRecognizer::recentAudio(double from, double to) const {
    if (historySeconds <= 0) {
        return std::nullopt;
    }
    // For recognizer0 from 1.5 to 3 the clip is the text "recognizer0 1.5-3".
    return QStringLiteral("%1 %2-%3").arg(name_).arg(from).arg(to).toUtf8();
}

FakeCapture::FakeCapture(QStringList& log, QString name, std::optional<AudioCaptureError> failure,
                         int& runningCount)
    : log_(log), name_(std::move(name)), failure_(std::move(failure)), runningCount_(runningCount) {}

FakeCapture::~FakeCapture() {
    // Keeps the shared count right for a capture destroyed without stop(); after a stop nothing is
    // logged here.
    if (running) {
        log_.append(name_ + QStringLiteral(" dropped running"));
        --runningCount_;
    }
}

Expected<void, AudioCaptureError> FakeCapture::start(Handler h, InterruptionHandler i) {
    log_.append(name_ + QStringLiteral(" capture start"));
    // A scripted failure returns before anything is stored or counted, so the capture stays not
    // running.
    if (failure_) {
        return Unexpected{*failure_};
    }
    handler = std::move(h);
    interrupted = std::move(i);
    running = true;
    ++runningCount_;
    return {};
}

void FakeCapture::stop() {
    log_.append(name_ + QStringLiteral(" capture stop"));
    // Only a running capture lowers the count, so a repeated stop, or one after a failed start,
    // cannot push it below zero.
    if (running) {
        --runningCount_;
    }
    running = false;
    handler = nullptr;
    interrupted = nullptr;
}

std::unique_ptr<AudioCapturing> FakeAudioBackend::makeMicrophone(const std::optional<QString>& deviceUID,
                                                                 bool) {
    microphoneUIDs.push_back(deviceUID);
    auto capture =
        std::make_unique<FakeCapture>(log, QStringLiteral("mic"), microphoneFailure, runningCaptures);
    captures.push_back(capture.get());
    return capture;
}

std::unique_ptr<AudioCapturing> FakeAudioBackend::makeSystemAudioTap(bool) {
    auto capture = std::make_unique<FakeCapture>(log, QStringLiteral("tap"), std::nullopt, runningCaptures);
    captures.push_back(capture.get());
    return capture;
}

std::unique_ptr<SpeechRecognizing> FakeAudioBackend::makeRecognizer(const QString& locale, double history,
                                                                    const QString& inputDevice) {
    historySeconds.push_back(history);
    locales.push_back(locale);
    inputDevices.push_back(inputDevice);
    auto recognizer = std::make_unique<FakeRecognizer>(
        scheduler_, log, QStringLiteral("recognizer%1").arg(recognizers.size()));
    recognizer->historySeconds = history;
    recognizers.push_back(recognizer.get());
    if (startAtOnce) {
        recognizer->completeStart({});
    }
    return recognizer;
}

} // namespace velmo::test
