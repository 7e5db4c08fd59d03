#pragma once

#include "Runtime/Expected.h"
#include "Speech/Platform/PocketSphinxModelFiles.h"
#include "Speech/RecognitionCallbacks.h"
#include "Speech/RecognitionSession.h"
#include "Speech/RecognizerError.h"

#include <QString>
#include <memory>
#include <vector>

namespace velmo::core {

// PocketSphinxSession in the module libtalkzaffo-speech.so, loaded with the first session, so that
// the programs do not load PocketSphinx at every start.
class PocketSphinxSessionModule {
public:
    PocketSphinxSessionModule() = delete;

    // As PocketSphinxSession::start; an error when the module cannot be loaded.
    static Expected<std::unique_ptr<RecognitionSession>, RecognizerError>
    start(const PocketSphinxModelFiles& files, const QString& grammarFile, RecognitionCallbacks callbacks,
          const std::vector<float>& cepstralMean);

    // The function the module exports under `entryName`.
    using Entry = Expected<std::unique_ptr<RecognitionSession>, RecognizerError> (*)(
        const PocketSphinxModelFiles& files, const QString& grammarFile, RecognitionCallbacks callbacks,
        const std::vector<float>& cepstralMean);
    static constexpr const char* entryName = "talkzaffo_pocketsphinx_session";
};

} // namespace velmo::core
