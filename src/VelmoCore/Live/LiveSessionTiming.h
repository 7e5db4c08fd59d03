#pragma once

namespace velmo::core {

// The waits of a live session, in seconds.
struct LiveSessionTiming {
    // After a new remark of the other side, before the automatic-answer check.
    double autoAnswerDelay = 0.9;
    // The candidate's silence after which the practice interviewer goes on (0: it waits for the
    // candidate).
    double practiceSilenceDelay = 4;
    // Before the practice interviewer takes up a clarifying question during the coding exercise.
    double practiceClarifyDelay = 2;
    // How long microphone speech is still ignored after the practice interviewer stopped speaking.
    double microphoneHoldOff = 0.6;
};

} // namespace velmo::core
