/*
 * Forwards a session start to a C entry point found in a shared library, which writes its outcome
 * into a result passed by reference.
 */
#include "Speech/Platform/PocketSphinxSessionModule.h"

#include "Runtime/ModuleEntry.h"

namespace velmo::core {

PocketSphinxSessionModule::Started PocketSphinxSessionModule::start(const PocketSphinxModelFiles& files,
                                                                    const QString& grammarFile,
                                                                    RecognitionCallbacks callbacks,
                                                                    const std::vector<float>& cepstralMean) {
    // The static is initialised once, so later calls reuse the first lookup, even a null one.
    static const auto entry = reinterpret_cast<Entry>(moduleEntry("libtalkzaffo-speech.so", entryName));
    // This error stands unless the entry point replaces it.
    Started started = Unexpected{RecognizerError{QStringLiteral("The speech decoder could not be loaded.")}};
    if (entry)
        entry(files, grammarFile, std::move(callbacks), cepstralMean, started);
    return started;
}

} // namespace velmo::core
