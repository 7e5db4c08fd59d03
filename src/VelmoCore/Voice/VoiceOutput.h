#pragma once

#include "Runtime/Timer.h"

#include <QString>
#include <functional>

namespace velmo::core {

// Speaks the practice interviewer's lines. Called on the main thread.
class VoiceOutput {
public:
    virtual ~VoiceOutput() = default;

    // Says one line; `done` runs once on the main thread, never inside the call, when the line has
    // been said or speaking was stopped. Destroying or cancelling the handle drops the report but
    // does not silence the line; `stop` does.
    [[nodiscard]] virtual Timer speak(const QString& line, std::function<void()> done) = 0;
    // Silences the line being spoken at once.
    virtual void stop() = 0;
};

} // namespace velmo::core
