#pragma once

#include "Services/SystemVoice.h"

#include <QLocale>
#include <memory>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

// The system voice that speaks `locale`'s language: flite for English (and the C locale, whose
// texts are English), espeak-ng for every other language.
std::shared_ptr<SystemVoice> makeSystemVoice(const QLocale& locale, core::Scheduler& mainThread);

} // namespace velmo::app
