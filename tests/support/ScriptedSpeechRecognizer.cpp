/*
 * Answers each recogniser query from a fixed script and hands session results to the test's
 * control. A started session's state is shared between the session object and this recogniser, and
 * `deliver` and `endResults` reach the caller's callbacks through it. The script is const and so
 * is read without a lock, while the call log and the latest state are guarded by `mutex_`. A new
 * session replaces the earlier state, so later deliveries go to the new one only.
 */
#include "support/ScriptedSpeechRecognizer.h"

#include "Speech/SpeechLocale.h"

namespace velmo::test {

namespace {

class ScriptedInstallation final : public core::ModelInstallation {
public:
    ScriptedInstallation(std::vector<double> progress, std::optional<core::RecognizerError> error)
        : progress_(std::move(progress)), error_(std::move(error)) {}

    core::Expected<void, core::RecognizerError>
    downloadAndInstall(const std::function<void(double)>& onProgress) override {
        // Progress is reported in full before the outcome, even when the installation fails: with
        // {0.5, 1.0} and an error set, the caller sees both fractions and then the error.
        for (double fraction : progress_) {
            onProgress(fraction);
        }
        if (error_) {
            return core::Unexpected{*error_};
        }
        return {};
    }

private:
    std::vector<double> progress_;
    std::optional<core::RecognizerError> error_;
};

} // namespace

ScriptedSpeechRecognizer::ScriptedSpeechRecognizer() : ScriptedSpeechRecognizer(Script{}) {}

ScriptedSpeechRecognizer::ScriptedSpeechRecognizer(Script script) : script_(std::move(script)) {}

bool ScriptedSpeechRecognizer::isAvailable() const {
    record(QStringLiteral("isAvailable"));
    return script_.available;
}

// Neither this list nor the installed one is recorded, so reading them leaves no trace in
// `calls()`.
QStringList ScriptedSpeechRecognizer::supportedLocales() const {
    return script_.supported;
}

QStringList ScriptedSpeechRecognizer::installedLocales() const {
    return script_.installed;
}

std::optional<QString> ScriptedSpeechRecognizer::supportedLocale(const QString& locale) const {
    record(QStringLiteral("supportedLocale:") + locale);
    return core::equivalentSpeechLocale(locale, script_.supported);
}

core::Expected<std::unique_ptr<core::ModelInstallation>, core::RecognizerError>
ScriptedSpeechRecognizer::installationRequest(const QString& locale) {
    // Recorded before the script is consulted, so a request that fails still shows in `calls()`.
    record(QStringLiteral("installationRequest:") + locale);
    if (script_.installationRequestError) {
        return core::Unexpected{*script_.installationRequestError};
    }
    // A null pointer inside a successful result means there is nothing to install. The match is
    // exact, unlike in `supportedLocale`: "en-us" does not match an installed "en-US".
    if (script_.installed.contains(locale)) {
        return std::unique_ptr<core::ModelInstallation>();
    }
    return std::unique_ptr<core::ModelInstallation>(
        std::make_unique<ScriptedInstallation>(script_.installationProgress, script_.installationError));
}

std::optional<core::AudioFormat> ScriptedSpeechRecognizer::audioFormat(const QString& locale) const {
    record(QStringLiteral("audioFormat:") + locale);
    return script_.format;
}

core::Expected<std::unique_ptr<core::RecognitionSession>, core::RecognizerError>
ScriptedSpeechRecognizer::startSession(const QString& locale, core::RecognitionCallbacks callbacks,
                                       const std::vector<float>& cepstralMean) {
    record(QStringLiteral("startSession:") + locale);
    if (script_.sessionStartError) {
        return core::Unexpected{*script_.sessionStartError};
    }
    // Filled before it is published under the lock, so another thread calling `session()` never
    // sees it half set. Shared ownership keeps it readable after the caller destroys the session.
    auto state = std::make_shared<ScriptedRecognitionSession::State>();
    state->callbacks = std::move(callbacks);
    state->resultsAtEnd = script_.resultsAtEnd;
    state->startCepstralMean = cepstralMean;
    {
        std::lock_guard lock(mutex_);
        session_ = state;
    }
    return std::unique_ptr<core::RecognitionSession>(std::make_unique<ScriptedRecognitionSession>(state));
}

QStringList ScriptedSpeechRecognizer::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void ScriptedSpeechRecognizer::deliver(const core::RecognitionResult& result) {
    // The callback runs on a copy with no lock held, so it may call back into this recogniser
    // without deadlock.
    if (auto callbacks = currentCallbacks(); callbacks.onResult) {
        callbacks.onResult(result);
    }
}

void ScriptedSpeechRecognizer::endResults(const std::optional<core::RecognizerError>& error) {
    if (auto callbacks = currentCallbacks(); callbacks.onEnd) {
        callbacks.onEnd(error);
    }
}

std::shared_ptr<ScriptedRecognitionSession::State> ScriptedSpeechRecognizer::session() const {
    std::lock_guard lock(mutex_);
    return session_;
}

void ScriptedSpeechRecognizer::record(const QString& call) const {
    std::lock_guard lock(mutex_);
    calls_.append(call);
}

core::RecognitionCallbacks ScriptedSpeechRecognizer::currentCallbacks() const {
    auto state = session();
    // Before the first session the callbacks are empty, which turns `deliver` and `endResults`
    // into no-ops.
    if (!state) {
        return {};
    }
    std::lock_guard lock(state->mutex);
    return state->callbacks;
}

} // namespace velmo::test
