#pragma once

#include <QString>
#include <functional>

namespace velmo::core {

// What the live session speaks the practice interviewer's lines through. Called on the main
// thread.
class VoiceOutput {
public:
    virtual ~VoiceOutput() = default;

    // Speaks `line`; `done` runs on the main thread once the line has been spoken or speaking was
    // stopped. Never fails.
    virtual void speak(const QString& line, std::function<void()> done) = 0;
    // Stops what is being spoken at once.
    virtual void stop() = 0;
};

} // namespace velmo::core
