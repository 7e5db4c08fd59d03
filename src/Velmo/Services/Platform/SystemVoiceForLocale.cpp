/*
 * Chooses the synthesiser by language alone, so US and British English both get flite, while a
 * German locale goes to espeak-ng as "de".
 */
#include "Services/Platform/SystemVoiceForLocale.h"

#include "Services/Platform/EspeakVoice.h"
#include "Services/Platform/FliteVoice.h"

namespace velmo::app {

std::shared_ptr<SystemVoice> makeSystemVoice(const QLocale& locale, core::Scheduler& mainThread) {
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
        return std::make_shared<FliteVoice>(mainThread);
    }
    return std::make_shared<EspeakVoice>(mainThread, locale.bcp47Name());
}

} // namespace velmo::app
