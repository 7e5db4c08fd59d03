#pragma once

#include "Speech/Platform/PocketSphinxModelDirectory.h"
#include "Speech/Platform/PocketSphinxSession.h"
#include "Speech/SpeechRecognizer.h"

namespace velmo::core {

// The on-device recogniser on PocketSphinx. Installed locales are those whose model files are in
// the model folder; supported ones add the locales Debian packages a model for (US English), so
// that a missing model is named by its package. Models are never downloaded: the installation of
// a missing one fails at once and says which package to install.
class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    // With a grammar file (JSGF), sessions recognise only its sentences.
    explicit PocketSphinxRecognizer(PocketSphinxModelDirectory models = PocketSphinxModelDirectory::system(),
                                    QString grammarFile = {});

    bool isAvailable() const override;
    QStringList supportedLocales() const override;
    QStringList installedLocales() const override;
    std::optional<QString> supportedLocale(const QString& locale) const override;
    Expected<std::unique_ptr<ModelInstallation>, RecognizerError>
    installationRequest(const QString& locale) override;
    std::optional<AudioFormat> audioFormat(const QString& locale) const override;
    Expected<std::unique_ptr<RecognitionSession>, RecognizerError>
    startSession(const QString& locale, RecognitionCallbacks callbacks,
                 const std::vector<float>& cepstralMean) override;

    // The same as `startSession`, with the decoder's own type. Defined here, so that only the
    // programs that call it link the decoder's code: the sessions are made in the module (see
    // PocketSphinxSessionModule).
    Expected<std::unique_ptr<PocketSphinxSession>, RecognizerError>
    startDecoder(const QString& locale, RecognitionCallbacks callbacks,
                 const std::vector<float>& cepstralMean = {}) {
        auto session = startSession(locale, std::move(callbacks), cepstralMean);
        if (!session) {
            return Unexpected{session.error()};
        }
        return std::unique_ptr<PocketSphinxSession>(static_cast<PocketSphinxSession*>(session->release()));
    }

private:
    PocketSphinxModelDirectory models_;
    QString grammarFile_;
};

} // namespace velmo::core
