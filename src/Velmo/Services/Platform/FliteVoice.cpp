/*
 * Queues each line for a worker thread, which renders it through the flite entry of the voice
 * module.
 */
#include "Services/Platform/FliteVoice.h"

#include "Services/Platform/SystemVoiceModule.h"

namespace velmo::app {

FliteVoice::FliteVoice(core::Scheduler& mainThread) : queue_(mainThread, &SystemVoiceModule::flite) {}

core::RequestHandle FliteVoice::render(const QString& text, std::function<void(Result)> done) {
    return queue_.render(text, std::move(done));
}

} // namespace velmo::app
