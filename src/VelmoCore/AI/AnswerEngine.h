#pragma once

#include "AI/AnswerRequest.h"
#include "AI/AnswerStream.h"
#include "AI/EngineAvailability.h"
#include "Runtime/Expected.h"
#include "Runtime/Timer.h"

#include <QString>
#include <functional>

namespace velmo::core {

// Every piece of the system that wants text from a language model goes through this interface.
// Engines are called on the main thread; callbacks arrive on the main thread, never inside the call
// that asked for them.
class AnswerEngine {
public:
    virtual ~AnswerEngine() = default;

    // The engine's display name; callers tell engines apart by it.
    virtual QString name() const = 0;
    // Tokens the model takes for instructions, prompt and reply together.
    virtual int contextTokenLimit() const = 0;
    // Whether the engine uses AnswerRequest::imageJPEG; one that does not ignores an image.
    virtual bool acceptsImages() const = 0;

    // Finds out whether the engine can answer now and reports it once to `done`. Never fails: every
    // problem is an unavailable reason. Destroying or cancelling the handle drops the report.
    [[nodiscard]] virtual Timer availability(std::function<void(EngineAvailability)> done) = 0;

    // Starts streaming the reply at once (see AnswerStream for the contract). The pieces, joined in
    // order, are the reply; a failure ends the stream with an AnswerEngineError.
    [[nodiscard]] virtual AnswerStream streamAnswer(const AnswerRequest& request,
                                                    AnswerStream::Handlers handlers) = 0;

    // The whole reply: all pieces joined, nothing added, trimmed or checked (an empty stream gives
    // empty text). A stream that fails or is cancelled by the engine gives its End instead, so a
    // reply cut short is never taken for a complete one. Cancelling the handle drops the result.
    [[nodiscard]] AnswerStream answer(const AnswerRequest& request,
                                      std::function<void(Expected<QString, AnswerStream::End>)> done);
};

} // namespace velmo::core
