// The speech recognition module the programs load with their first session (see
// PocketSphinxSessionModule).
#include "Speech/Platform/PocketSphinxSession.h"
#include "Speech/Platform/PocketSphinxSessionModule.h"

// C linkage keeps the symbol's name unmangled and default visibility exports it, so it can be
// looked up by name in the loaded module. The outcome, session or error, goes into `started`.
extern "C" __attribute__((visibility("default"))) void
talkzaffo_pocketsphinx_session(const velmo::core::PocketSphinxModelFiles& files, const QString& grammarFile,
                               velmo::core::RecognitionCallbacks callbacks,
                               const std::vector<float>& cepstralMean,
                               velmo::core::PocketSphinxSessionModule::Started& started) {
    using namespace velmo::core;
    // A symbol looked up by name carries no type, so a signature that drifts from `Entry` must
    // fail here, at compile time.
    static_assert(
        std::is_same_v<decltype(&talkzaffo_pocketsphinx_session), PocketSphinxSessionModule::Entry>);
    auto session = PocketSphinxSession::start(files, grammarFile, std::move(callbacks), cepstralMean);
    if (!session) {
        started = Unexpected{session.error()};
        return;
    }
    // Ownership passes to the caller through the general session type.
    started = std::unique_ptr<RecognitionSession>(std::move(session).value());
}
