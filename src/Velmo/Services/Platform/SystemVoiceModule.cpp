#include "Services/Platform/SystemVoiceModule.h"

#include <Runtime/ModuleEntry.h>

namespace velmo::app {

namespace {

constexpr const char* moduleFile = "libtalkzaffo-voice.so";

} // namespace

SystemVoice::Result SystemVoiceModule::flite(const QString& text, const std::atomic<bool>& cancelled) {
    static const auto entry = reinterpret_cast<FliteEntry>(core::moduleEntry(moduleFile, fliteEntryName));
    return entry ? entry(text, cancelled) : std::nullopt;
}

SystemVoice::Result SystemVoiceModule::espeak(const QString& text, const QByteArray& language,
                                              const std::atomic<bool>& cancelled) {
    static const auto entry = reinterpret_cast<EspeakEntry>(core::moduleEntry(moduleFile, espeakEntryName));
    return entry ? entry(text, language, cancelled) : std::nullopt;
}

} // namespace velmo::app
