#pragma once

#include "Speech/SpeechRecognizer.h"
#include "support/ScriptedRecognitionSession.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmo::test {

// A recogniser that answers from a script and whose results the test delivers by hand, from the
// test's thread. It records the order of the calls made to it.
class ScriptedSpeechRecognizer final : public core::SpeechRecognizer {
public:
    struct Script {
        bool available = true;
        QStringList supported{QStringLiteral("en-US")};
        QStringList installed{QStringLiteral("en-US")};
        std::optional<core::RecognizerError> installationRequestError;
        // What an installation (for a supported locale not installed) reports, then its outcome.
        std::vector<double> installationProgress;
        std::optional<core::RecognizerError> installationError;
        std::optional<core::AudioFormat> format = core::AudioFormat{16000, 1, core::SampleType::int16, true};
        std::optional<core::RecognizerError> sessionStartError;
        // Results given when the input ends, before the results end; nothing: they never end.
        std::optional<std::vector<core::RecognitionResult>> resultsAtEnd =
            std::vector<core::RecognitionResult>{};
    };

    ScriptedSpeechRecognizer();
    explicit ScriptedSpeechRecognizer(Script script);

    bool isAvailable() const override;
    QStringList supportedLocales() const override;
    QStringList installedLocales() const override;
    std::optional<QString> supportedLocale(const QString& locale) const override;
    core::Expected<std::unique_ptr<core::ModelInstallation>, core::RecognizerError>
    installationRequest(const QString& locale) override;
    std::optional<core::AudioFormat> audioFormat(const QString& locale) const override;
    core::Expected<std::unique_ptr<core::RecognitionSession>, core::RecognizerError>
    startSession(const QString& locale, core::RecognitionCallbacks callbacks,
                 const std::vector<float>& cepstralMean) override;

    // The calls so far, as "name" or "name:locale".
    QStringList calls() const;

    // Deliver results of the last started session, as its decoding thread would.
    void deliver(const core::RecognitionResult& result);
    void endResults(const std::optional<core::RecognizerError>& error = std::nullopt);

    // The last started session's record; null before one started.
    std::shared_ptr<ScriptedRecognitionSession::State> session() const;

private:
    void record(const QString& call) const;
    core::RecognitionCallbacks currentCallbacks() const;

    const Script script_;
    mutable std::mutex mutex_;
    mutable QStringList calls_;
    std::shared_ptr<ScriptedRecognitionSession::State> session_;
};

} // namespace velmo::test
