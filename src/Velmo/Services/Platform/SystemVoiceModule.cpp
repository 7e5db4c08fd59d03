/*
 * Finds one function of the voice module by name for each synthesiser and forwards calls to it.
 */
#include "Services/Platform/SystemVoiceModule.h"

#include <Runtime/ModuleEntry.h>

namespace velmo::app {

namespace {

constexpr const char* moduleFile = "libtalkzaffo-voice.so";

} // namespace

SystemVoice::Result SystemVoiceModule::flite(const QString& text, const std::atomic<bool>& cancelled) {
    // Looked up once, by the first call; a null result is kept too, so later calls return an empty
    // result without another attempt.
    static const auto entry = reinterpret_cast<FliteEntry>(core::moduleEntry(moduleFile, fliteEntryName));
    SystemVoice::Result speech;
    if (entry)
        entry(text, cancelled, speech);
    return speech;
}

SystemVoice::Result SystemVoiceModule::espeak(const QString& text, const QByteArray& language,
                                              const std::atomic<bool>& cancelled) {
    static const auto entry = reinterpret_cast<EspeakEntry>(core::moduleEntry(moduleFile, espeakEntryName));
    SystemVoice::Result speech;
    if (entry)
        entry(text, language, cancelled, speech);
    return speech;
}

} // namespace velmo::app
