#pragma once

#include "Live/LiveAudioBackend.h"
#include "Runtime/Scheduler.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::test {

// A recogniser whose start the test completes by hand; results are sent by the test.
class FakeRecognizer final : public core::SpeechRecognizing {
public:
    FakeRecognizer(core::Scheduler& scheduler, QStringList& log, QString name);
    ~FakeRecognizer() override;

    void start(UpdateHandler onUpdate, ErrorHandler onError, ProgressHandler onProgress,
               StartCompletion completion) override;
    void append(const core::AudioBuffer& buffer) override;
    void finish(std::function<void()> completion) override;
    std::optional<QByteArray> recentAudio(double from, double to) const override;

    // Completes a pending start on the next turn of the scheduler; a failure is the recogniser's
    // own, with this text.
    void completeStart(const core::Expected<void, QString>& result);
    // What the recogniser says just before it finishes.
    std::optional<core::SpeechUpdate> lastWords;
    // Its finish completes this many seconds later instead of on the next turn.
    std::optional<double> finishDelay;

    UpdateHandler onUpdate;
    // Reports a running failure of the recogniser with this text.
    std::function<void(const QString& message)> onError;
    ProgressHandler onProgress;
    // With a history, recentAudio answers a clip naming the recogniser and the span.
    double historySeconds = 0;
    int appended = 0;

private:
    core::Scheduler& scheduler_;
    QStringList& log_;
    QString name_;
    StartCompletion completion_;
    core::Timer finishing_;
};

class FakeCapture final : public core::AudioCapturing {
public:
    FakeCapture(QStringList& log, QString name, std::optional<core::AudioCaptureError> failure,
                int& runningCount);
    ~FakeCapture() override;
    core::Expected<void, core::AudioCaptureError> start(Handler handler,
                                                        InterruptionHandler interrupted) override;
    void stop() override;

    Handler handler;
    // Reports that the capture's own recovery failed; cleared by a stop, as the capture promises.
    InterruptionHandler interrupted;
    bool running = false;

private:
    QStringList& log_;
    QString name_;
    std::optional<core::AudioCaptureError> failure_;
    int& runningCount_;
};

// Records every object it makes, in order, and what happens to them in `log`.
class FakeAudioBackend final : public core::LiveAudioBackend {
public:
    explicit FakeAudioBackend(core::Scheduler& scheduler) : scheduler_(scheduler) {}

    std::unique_ptr<core::AudioCapturing> makeMicrophone(const std::optional<QString>& deviceUID,
                                                         bool voiceProcessing) override;
    std::unique_ptr<core::AudioCapturing> makeSystemAudioTap(bool excludesOwnAudio) override;
    std::unique_ptr<core::SpeechRecognizing> makeRecognizer(const QString& locale, double historySeconds,
                                                            const QString& inputDevice) override;

    // Recognisers complete their start by themselves unless this is off.
    bool startAtOnce = true;
    std::optional<core::AudioCaptureError> microphoneFailure;
    std::vector<FakeRecognizer*> recognizers;
    // Valid while the session holds them.
    std::vector<FakeCapture*> captures;
    // Captures started and not yet stopped or dropped.
    int runningCaptures = 0;
    std::vector<double> historySeconds;
    std::vector<QString> locales;
    std::vector<QString> inputDevices;
    std::vector<std::optional<QString>> microphoneUIDs;
    QStringList log;

private:
    core::Scheduler& scheduler_;
};

} // namespace velmo::test
