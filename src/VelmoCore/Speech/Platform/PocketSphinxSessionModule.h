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

    using Started = Expected<std::unique_ptr<RecognitionSession>, RecognizerError>;

    // As PocketSphinxSession::start; an error when the module cannot be loaded.
    static Started start(const PocketSphinxModelFiles& files, const QString& grammarFile,
                         RecognitionCallbacks callbacks, const std::vector<float>& cepstralMean);

    // The function the module exports under `entryName`. It is a C function, found by name, so
    // the session comes back through a parameter.
    using Entry = void (*)(const PocketSphinxModelFiles& files, const QString& grammarFile,
                           RecognitionCallbacks callbacks, const std::vector<float>& cepstralMean,
                           Started& started);
    static constexpr const char* entryName = "talkzaffo_pocketsphinx_session";
};

} // namespace velmo::core
