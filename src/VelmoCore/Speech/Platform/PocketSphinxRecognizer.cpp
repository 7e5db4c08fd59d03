/*
 * Answers which speech locales can be used and starts decoding sessions for them. Every answer
 * about installed models comes from the model directory, which looks at the disk on each call, so
 * a model installed while the program runs is found without a restart. A caller asks for an
 * installation first and starts a session once the files are there; starting without them gives an
 * error.
 */
#include "Speech/Platform/PocketSphinxRecognizer.h"

#include "Speech/Platform/PocketSphinxSessionModule.h"
#include "Speech/SpeechLocale.h"

namespace velmo::core {

namespace {

// The locales Debian ships a PocketSphinx model package for.
const QStringList& packagedLocales() {
    static const QStringList locales{QStringLiteral("en-US")};
    return locales;
}

// Its one operation returns an error at once and never calls the progress callback. For "en-US"
// the message names "pocketsphinx-en-us".
class MissingModelInstallation final : public ModelInstallation {
public:
    explicit MissingModelInstallation(QString locale) : locale_(std::move(locale)) {}

    Expected<void, RecognizerError> downloadAndInstall(const std::function<void(double)>&) override {
        return Unexpected{RecognizerError{
            QStringLiteral("speech models are never downloaded automatically; install the package ") +
            PocketSphinxModelDirectory::packageName(locale_) +
            QStringLiteral(" with the system's package manager.")}};
    }

private:
    QString locale_;
};

} // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(PocketSphinxModelDirectory models, QString grammarFile)
    : models_(std::move(models)), grammarFile_(std::move(grammarFile)) {}

bool PocketSphinxRecognizer::isAvailable() const {
    return true;
}

QStringList PocketSphinxRecognizer::supportedLocales() const {
    QStringList locales = installedLocales();
    for (const QString& locale : packagedLocales()) {
        // Exact comparison is enough, because installed locales are spelled the same way, as
        // "en-US".
        if (!locales.contains(locale)) {
            locales.append(locale);
        }
    }
    // Appended locales land at the end, so the list is sorted again: an installed "fr-FR" plus the
    // packaged "en-US" gives "en-US", "fr-FR".
    locales.sort();
    return locales;
}

QStringList PocketSphinxRecognizer::installedLocales() const {
    return models_.installedLocales();
}

std::optional<QString> PocketSphinxRecognizer::supportedLocale(const QString& locale) const {
    return equivalentSpeechLocale(locale, supportedLocales());
}

Expected<std::unique_ptr<ModelInstallation>, RecognizerError>
PocketSphinxRecognizer::installationRequest(const QString& locale) {
    // Success with a null pointer means that nothing needs installing, so callers must test the
    // pointer as well as the result.
    if (models_.files(locale)) {
        return std::unique_ptr<ModelInstallation>();
    }
    return std::unique_ptr<ModelInstallation>(std::make_unique<MissingModelInstallation>(locale));
}

// The same for each locale: one channel of 16-bit integers at the session's rate. The session
// reads only 16-bit samples from channel 0 and drops buffers that have none.
std::optional<AudioFormat> PocketSphinxRecognizer::audioFormat(const QString&) const {
    return AudioFormat{PocketSphinxSession::sampleRate, 1, SampleType::int16, true};
}

Expected<std::unique_ptr<RecognitionSession>, RecognizerError>
PocketSphinxRecognizer::startSession(const QString& locale, RecognitionCallbacks callbacks,
                                     const std::vector<float>& cepstralMean) {
    const auto files = models_.files(locale);
    if (!files) {
        return Unexpected{RecognizerError{QStringLiteral("The speech model for ") + locale +
                                          QStringLiteral(" is not installed.")}};
    }
    // `startDecoder` casts the returned session to PocketSphinxSession, so the module must keep
    // making that type.
    return PocketSphinxSessionModule::start(*files, grammarFile_, std::move(callbacks), cepstralMean);
}

} // namespace velmo::core
