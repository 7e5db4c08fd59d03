#pragma once

namespace velmo::core {

// How far a practice interview has come.
struct PracticeProgress {
    enum class Phase { questions, coding, wrapUp, done };

    Phase phase = Phase::questions;
    // The number of the main question asked last.
    int mainAsked = 0;
    // Cross-questions asked on the current main question, or on the code.
    int crossAsked = 0;
    // The candidate's code is being discussed.
    bool reviewingCode = false;

    bool operator==(const PracticeProgress&) const = default;
};

} // namespace velmo::core
