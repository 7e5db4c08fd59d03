/*
 * Carries one recognition from start-up to shutdown. A starter thread checks the recogniser,
 * installs a model when one is needed, opens the session and publishes it with its converter and
 * history under `lock_`. From then on each appended buffer is converted, offered to the history
 * and handed to the session, whose results reach the owner through the results reader. Finishing
 * joins the starter, takes the session back and ends its input; then the reader's end or the
 * watchdog, whichever comes first, leads to `endFinish`.
 */
#include "Speech/SpeechPipeline.h"

namespace velmo::core {

SpeechPipeline::SpeechPipeline(QString locale, double historySeconds, SpeechRecognizer& recognizer,
                               Scheduler& scheduler, std::optional<CepstralMeanMemory> inputDevice)
    : locale_(std::move(locale)), historySeconds_(historySeconds), recognizer_(recognizer),
      scheduler_(scheduler), inputDevice_(std::move(inputDevice)) {}

SpeechPipeline::~SpeechPipeline() {
    // The join comes first because the starter thread writes `resultsTask_` and the session
    // members used below. The reader is cancelled before the session goes, so the owner gets no
    // more updates while decoding stops.
    if (starter_.joinable()) {
        starter_.join();
    }
    watchdog_.cancel();
    if (resultsTask_) {
        resultsTask_->cancel();
    }
    std::lock_guard lock(lock_);
    session_.reset();
}

void SpeechPipeline::start(UpdateHandler onUpdate, ErrorHandler onError, ProgressHandler onProgress,
                           StartCompletion completion) {
    // Read before the thread exists, since `inputDevice_` must stay on the main thread; the
    // starter gets its own copy.
    auto cepstralMean = inputDevice_ ? inputDevice_->estimate() : std::vector<float>();
    starter_ = std::thread([this, onUpdate = std::move(onUpdate), onError = std::move(onError),
                            onProgress = std::move(onProgress), completion = std::move(completion),
                            cepstralMean = std::move(cepstralMean)]() mutable {
        auto result = prepare(std::move(onUpdate), std::move(onError), onProgress, cepstralMean);
        scheduler_.post(
            [alive = std::weak_ptr(alive_), completion = std::move(completion), result = std::move(result)] {
                if (alive.lock() && completion) {
                    completion(result);
                }
            });
    });
}

// Each failure returns before the members under `lock_` are set, so `append` goes on ignoring
// buffers after a failed start.
Expected<void, SpeechStartError> SpeechPipeline::prepare(UpdateHandler onUpdate, ErrorHandler onError,
                                                         const ProgressHandler& onProgress,
                                                         const std::vector<float>& cepstralMean) {
    if (!recognizer_.isAvailable()) {
        return Unexpected{SpeechStartError{SpeechPipelineError::recognizerUnavailable()}};
    }
    const auto supported = recognizer_.supportedLocale(locale_);
    if (!supported) {
        return Unexpected{SpeechStartError{SpeechPipelineError::unsupportedLocale(locale_)}};
    }
    auto request = recognizer_.installationRequest(*supported);
    if (!request) {
        return Unexpected{SpeechStartError{request.error()}};
    }
    if (*request) {
        const auto installed = (*request)->downloadAndInstall([&onProgress](double fraction) {
            if (onProgress) {
                onProgress(fraction);
            }
        });
        if (!installed) {
            return Unexpected{
                SpeechStartError{SpeechPipelineError::modelDownloadFailed(installed.error().description())}};
        }
    }
    const auto format = recognizer_.audioFormat(*supported);
    if (!format) {
        return Unexpected{SpeechStartError{SpeechPipelineError::noCompatibleAudioFormat()}};
    }
    // Created only after the earlier checks have passed, so a null reader tells `finish` that no
    // session was attempted.
    resultsTask_ = std::make_shared<SpeechResultsReader>(std::move(onUpdate), std::move(onError));
    auto session = recognizer_.startSession(*supported, resultsTask_->callbacks(), cepstralMean);
    if (!session) {
        // No results will ever come; `finish` must not wait for them.
        resultsTask_->cancel();
        return Unexpected{SpeechStartError{session.error()}};
    }
    auto converter = std::make_shared<StreamingAudioConverter>(*format);
    auto history =
        historySeconds_ > 0 ? std::make_shared<AudioHistory>(format->sampleRate, historySeconds_) : nullptr;
    // The three are set under one lock, so `append` sees either none of them or the complete set.
    std::lock_guard lock(lock_);
    session_ = std::move(session).value();
    converter_ = std::move(converter);
    history_ = std::move(history);
    return {};
}

void SpeechPipeline::append(const AudioBuffer& buffer) {
    std::shared_ptr<StreamingAudioConverter> converter;
    std::shared_ptr<RecognitionSession> session;
    std::shared_ptr<AudioHistory> history;
    {
        std::lock_guard lock(lock_);
        converter = converter_;
        session = session_;
        history = history_;
    }
    if (!converter || !session) {
        return;
    }
    auto converted = converter->convert(buffer);
    if (!converted) {
        return;
    }
    // The history comes before `feed`, which takes the buffer by move. Both get the same converted
    // samples, which lets result times address the history.
    if (history) {
        history->append(*converted);
    }
    session->feed(std::move(*converted));
}

void SpeechPipeline::finish(std::function<void()> completion) {
    if (starter_.joinable()) {
        starter_.join();
    }
    std::shared_ptr<RecognitionSession> session;
    {
        std::lock_guard lock(lock_);
        // Emptying the members makes later `append` calls do nothing. One that has already copied
        // its references can still complete, because they keep the objects alive.
        session = std::move(session_);
        session_.reset();
        converter_.reset();
        history_.reset();
    }
    // The start failed before a reader existed, so there is nothing to wait for. The completion is
    // still posted, never run inside this call.
    if (!resultsTask_) {
        scheduler_.post([alive = std::weak_ptr(alive_), completion = std::move(completion)] {
            if (alive.lock() && completion) {
                completion();
            }
        });
        return;
    }
    if (session) {
        session->endInput();
    }
    finishingSession_ = std::move(session);
    // A non-empty `finishCompletion_` marks a finish in progress for `endFinish`, so a missing
    // completion is replaced by one that does nothing.
    finishCompletion_ = completion ? std::move(completion) : [] {};
    // One deadline for draining the queue, the final flush and the last results together.
    watchdog_ = scheduler_.singleShot(finishTimeout, [this] { endFinish(); });
    // After a failed session start the reader is already cancelled, so this action runs at once.
    // Posting brings `endFinish` to the scheduler's thread, as the reader may end on the decoding
    // thread.
    resultsTask_->whenEnded([this, alive = std::weak_ptr(alive_)] {
        scheduler_.post([this, alive] {
            if (alive.lock()) {
                endFinish();
            }
        });
    });
}

void SpeechPipeline::endFinish() {
    // The second caller stops here. After a timeout, for example, `cancel` below fires the
    // `whenEnded` action, which posts another `endFinish` that finds the completion gone.
    if (!finishCompletion_) {
        return;
    }
    watchdog_.cancel();
    auto reader = std::move(resultsTask_);
    resultsTask_.reset();
    reader->cancel();
    // The estimate has to be read before the session is released on the next step.
    if (inputDevice_ && finishingSession_) {
        inputDevice_->remember(finishingSession_->cepstralMean());
    }
    finishingSession_.reset();
    // Moved to a local and called last, so the completion may destroy the pipeline.
    auto completion = std::move(finishCompletion_);
    finishCompletion_ = nullptr;
    completion();
}

std::optional<QByteArray> SpeechPipeline::recentAudio(double from, double to) const {
    std::shared_ptr<AudioHistory> history;
    {
        std::lock_guard lock(lock_);
        history = history_;
    }
    if (!history) {
        return std::nullopt;
    }
    return history->wav(from, to);
}

QStringList SpeechPipeline::supportedLocales(const SpeechRecognizer& recognizer) {
    return recognizer.supportedLocales();
}

QStringList SpeechPipeline::installedLocales(const SpeechRecognizer& recognizer) {
    return recognizer.installedLocales();
}

} // namespace velmo::core
