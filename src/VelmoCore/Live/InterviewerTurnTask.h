#pragma once

#include "AI/AnswerStream.h"
#include "Runtime/Timer.h"

#include <memory>

namespace velmo::core {

class VoiceOutput;

// The pending wait of a practice interviewer turn or of a repeated line: a timer or screen
// capture, a streamed reply, or a line the voice is speaking. Cancelling (or destroying) drops
// every report, and silences a line that is still being spoken, so a cancelled turn is never heard
// after its cancellation. Move-only; main thread only.
class InterviewerTurnTask {
public:
    InterviewerTurnTask() = default;
    explicit InterviewerTurnTask(Timer wait);
    explicit InterviewerTurnTask(AnswerStream reply);
    // `line` is the handle `voice` returned for the line it speaks.
    InterviewerTurnTask(Timer line, std::shared_ptr<VoiceOutput> voice);
    InterviewerTurnTask(InterviewerTurnTask&& other) noexcept = default;
    InterviewerTurnTask& operator=(InterviewerTurnTask&& other) noexcept;
    InterviewerTurnTask(const InterviewerTurnTask&) = delete;
    InterviewerTurnTask& operator=(const InterviewerTurnTask&) = delete;
    ~InterviewerTurnTask();

    void cancel();

private:
    Timer wait_;
    AnswerStream reply_;
    // Set while the wait is a spoken line.
    std::shared_ptr<VoiceOutput> voice_;
};

} // namespace velmo::core
