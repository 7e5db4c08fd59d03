/*
 * Hands each line to a queue whose worker thread runs the renderer built in the constructor. That
 * renderer reads `language_` through `this`, so the object must outlive the queue's thread.
 */
#include "Services/Platform/EspeakVoice.h"

#include "Services/Platform/SystemVoiceModule.h"

namespace velmo::app {

EspeakVoice::EspeakVoice(core::Scheduler& mainThread, QString language)
    : language_(std::move(language)),
      queue_(mainThread, [this](const QString& text, const std::atomic<bool>& cancelled) {
          // espeak-ng names its voices in lower case: "pt-br".
          return SystemVoiceModule::espeak(text, language_.toLower().toUtf8(), cancelled);
      }) {}

core::RequestHandle EspeakVoice::render(const QString& text, std::function<void(Result)> done) {
    return queue_.render(text, std::move(done));
}

} // namespace velmo::app
