#pragma once

#include "Audio/AudioBuffer.h"
#include "Audio/AudioHistory.h"
#include "Audio/StreamingAudioConverter.h"
#include "Runtime/Expected.h"
#include "Runtime/Scheduler.h"
#include "Runtime/Timer.h"
#include "Speech/CepstralMeanMemory.h"
#include "Speech/RecognitionSession.h"
#include "Speech/SpeechRecognizer.h"
#include "Speech/SpeechResultsReader.h"
#include "Speech/SpeechStartError.h"
#include "Speech/SpeechUpdate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velmo::core {

// Recognises the speech of one audio stream on the device and reports it as speech updates.
// Optionally keeps the last seconds of the converted audio, to cut a finished stretch out again
// as a WAV clip. Given the memory of its input device, it starts its recogniser from the cepstral
// mean that the device's last recogniser ended with, and stores its own recogniser's when it has
// finished, so that the first utterance after a start is heard as well as later ones.
//
// Threads:
// - `start`, `finish`, `recentAudio` and destruction belong to the main thread; the owner starts
//   a pipeline once, finishes it once, and never overlaps the two. Their completions run on the
//   main thread (through the scheduler), never after the pipeline is gone.
// - `start` prepares the recogniser (and loads its model) on a thread of its own.
// - `append` is called from the capture thread. It holds the lock only to copy three references;
//   converting, keeping history and queueing for the recogniser happen outside it, and never wait.
// - `onUpdate` and `onError` run on the recogniser's decoding thread; `onProgress` on whatever
//   thread reports the installation's progress. None runs after `finish` has completed.
class SpeechPipeline final {
public:
    using UpdateHandler = std::function<void(const SpeechUpdate&)>;
    using ErrorHandler = std::function<void(const RecognizerError&)>;
    using ProgressHandler = std::function<void(double)>;
    using StartCompletion = std::function<void(const Expected<void, SpeechStartError>&)>;

    // 0 history seconds keeps no audio. The recogniser and the scheduler outlive the pipeline.
    SpeechPipeline(QString locale, double historySeconds, SpeechRecognizer& recognizer, Scheduler& scheduler,
                   std::optional<CepstralMeanMemory> inputDevice = std::nullopt);
    ~SpeechPipeline();

    SpeechPipeline(const SpeechPipeline&) = delete;
    SpeechPipeline& operator=(const SpeechPipeline&) = delete;

    const QString& locale() const { return locale_; }

    // Prepares the recogniser and starts it; `completion` reports success or why it failed.
    // `onError` (optional) gets an error that ended the results; `onProgress` (optional) the
    // completed fraction of a model installation.
    void start(UpdateHandler onUpdate, ErrorHandler onError, ProgressHandler onProgress,
               StartCompletion completion);

    // Feeds one captured buffer in any format. Does nothing unless running.
    void append(const AudioBuffer& buffer);

    // Ends the input and waits for the last results, 2 seconds at most in all; results later than
    // that are dropped. `completion` runs once everything has stopped.
    void finish(std::function<void()> completion);

    // The held audio between two stream times as a WAV clip; nothing without a history, or when
    // it holds nothing of that span.
    std::optional<QByteArray> recentAudio(double from, double to) const;

    static QStringList supportedLocales(const SpeechRecognizer& recognizer);
    static QStringList installedLocales(const SpeechRecognizer& recognizer);

    // How long `finish` waits for the last results.
    static constexpr double finishTimeout = 2.0;

private:
    Expected<void, SpeechStartError> prepare(UpdateHandler onUpdate, ErrorHandler onError,
                                             const ProgressHandler& onProgress,
                                             const std::vector<float>& cepstralMean);
    void endFinish();

    const QString locale_;
    const double historySeconds_;
    SpeechRecognizer& recognizer_;
    Scheduler& scheduler_;
    // Used on the main thread only.
    std::optional<CepstralMeanMemory> inputDevice_;

    mutable std::mutex lock_;
    std::shared_ptr<RecognitionSession> session_;
    std::shared_ptr<StreamingAudioConverter> converter_;
    std::shared_ptr<AudioHistory> history_;

    // Written only by `start` (on its thread, which `finish` joins first) and `finish`.
    std::shared_ptr<SpeechResultsReader> resultsTask_;
    std::thread starter_;

    // While finishing: the session being drained, the deadline, and the caller's completion.
    std::shared_ptr<RecognitionSession> finishingSession_;
    Timer watchdog_;
    std::function<void()> finishCompletion_;

    // Posted completions check it, so none runs after destruction.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace velmo::core
