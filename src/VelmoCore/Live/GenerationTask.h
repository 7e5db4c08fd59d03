#pragma once

#include "AI/AnswerStream.h"
#include "Runtime/Timer.h"

#include <utility>

namespace velmo::core {

// The handles of the running answer generation: first the engine's availability check, then the
// stream of its reply. Cancelling drops both, so no report of either arrives afterwards. Main
// thread only.
class GenerationTask {
public:
    GenerationTask() = default;
    explicit GenerationTask(Timer availability) : availability_(std::move(availability)) {}
    explicit GenerationTask(AnswerStream stream) : stream_(std::move(stream)) {}

    void cancel() {
        availability_.cancel();
        stream_.cancel();
    }

private:
    Timer availability_;
    AnswerStream stream_;
};

} // namespace velmo::core
