/*
 * Implements an answer engine that ignores the request and replies with the text given at
 * construction. The work sits in two static helpers that take the scheduler as an argument, so
 * another engine can share them without an instance of this one.
 */
#include "Diagnostics/PreviewEngine.h"

#include <AI/AnswerStreamFeed.h>

namespace velmo::app {

PreviewEngine::PreviewEngine(QString text, core::Scheduler& mainThread)
    : text_(std::move(text)), mainThread_(mainThread) {}

QString PreviewEngine::name() const {
    return QStringLiteral("On-device model");
}

core::Timer PreviewEngine::availability(std::function<void(core::EngineAvailability)> done) {
    return readyAtOnce(mainThread_, std::move(done));
}

core::AnswerStream PreviewEngine::streamAnswer(const core::AnswerRequest&,
                                               core::AnswerStream::Handlers handlers) {
    return streamText(mainThread_, text_, std::move(handlers));
}

core::Timer PreviewEngine::readyAtOnce(core::Scheduler& mainThread,
                                       std::function<void(core::EngineAvailability)> done) {
    // Goes through the scheduler with no delay instead of calling back directly, and the caller
    // receives the timer for that pending call.
    return mainThread.singleShot(0, [done = std::move(done)] { done(core::EngineAvailability::ready()); });
}

core::AnswerStream PreviewEngine::streamText(core::Scheduler& mainThread, const QString& text,
                                             core::AnswerStream::Handlers handlers) {
    auto [stream, feed] = core::AnswerStream::open(mainThread, std::move(handlers));
    // The whole text has to be sent before finish() marks the end of the answer.
    feed.send(text);
    feed.finish();
    // A structured binding is not moved implicitly on return, so without std::move this would ask
    // for a copy.
    return std::move(stream);
}

} // namespace velmo::app
