#include "Speech/Platform/PocketSphinxSessionModule.h"

#include "Runtime/ModuleEntry.h"

namespace velmo::core {

Expected<std::unique_ptr<RecognitionSession>, RecognizerError>
PocketSphinxSessionModule::start(const PocketSphinxModelFiles& files, const QString& grammarFile,
                                 RecognitionCallbacks callbacks, const std::vector<float>& cepstralMean) {
    static const auto entry = reinterpret_cast<Entry>(moduleEntry("libtalkzaffo-speech.so", entryName));
    if (!entry)
        return Unexpected{RecognizerError{QStringLiteral("The speech decoder could not be loaded.")}};
    return entry(files, grammarFile, std::move(callbacks), cepstralMean);
}

} // namespace velmo::core
