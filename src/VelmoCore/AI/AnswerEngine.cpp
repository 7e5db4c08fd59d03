/*
 * Collects a streamed reply into one string. Both handlers share the buffer: onPiece appends to
 * it, and onEnd hands it over if the stream completed or passes on the End if it did not.
 */
#include "AI/AnswerEngine.h"

#include <memory>

namespace velmo::core {

AnswerStream AnswerEngine::answer(const AnswerRequest& request,
                                  std::function<void(Expected<QString, AnswerStream::End>)> done) {
    auto reply = std::make_shared<QString>();
    AnswerStream::Handlers handlers;
    handlers.onPiece = [reply](const QString& piece) { reply->append(piece); };
    handlers.onEnd = [reply, done = std::move(done)](const AnswerStream::End& end) {
        if (end.kind == AnswerStream::End::Kind::completed) {
            done(std::move(*reply));
        } else {
            done(Unexpected{end});
        }
    };
    return streamAnswer(request, std::move(handlers));
}

} // namespace velmo::core
