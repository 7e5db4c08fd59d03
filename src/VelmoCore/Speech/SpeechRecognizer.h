#pragma once

#include "Audio/AudioFormat.h"
#include "Runtime/Expected.h"
#include "Speech/ModelInstallation.h"
#include "Speech/RecognitionCallbacks.h"
#include "Speech/RecognitionSession.h"
#include "Speech/RecognizerError.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::core {

// An on-device speech recogniser: which languages it serves, their models, and sessions that
// decode one stream each. Locales are BCP 47 identifiers ("en-US").
//
// Threads: every operation may be called from any thread. `installationRequest`,
// `ModelInstallation::downloadAndInstall` and `startSession` may block for a long time (model
// files, loading); call them off the main thread.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // True when recognition can run on this machine at all.
    virtual bool isAvailable() const = 0;

    virtual QStringList supportedLocales() const = 0;
    virtual QStringList installedLocales() const = 0;

    // The supported locale that serves `locale` (the same one, or another region of its language),
    // or nothing.
    virtual std::optional<QString> supportedLocale(const QString& locale) const = 0;

    // Nothing when the model of a supported locale is installed, else the installation to run.
    virtual Expected<std::unique_ptr<ModelInstallation>, RecognizerError>
    installationRequest(const QString& locale) = 0;

    // The format in which a session for `locale` wants its audio, or nothing.
    virtual std::optional<AudioFormat> audioFormat(const QString& locale) const = 0;

    // Loads the model of a supported, installed locale and starts decoding. Callbacks come on the
    // session's own thread, starting once this has returned a session. The session starts from
    // `cepstralMean` (what an earlier session of the same input ended with) when the model can use
    // it, else from the model's start value; empty: from the model's.
    virtual Expected<std::unique_ptr<RecognitionSession>, RecognizerError>
    startSession(const QString& locale, RecognitionCallbacks callbacks,
                 const std::vector<float>& cepstralMean) = 0;
};

} // namespace velmo::core
