#pragma once

#include "Practice/InterviewerMove.h"

namespace velmo::core {

// What the interviewer does in its next turn.
struct InterviewerStep {
    enum class Kind {
        // The model chooses between one more cross-question and the move.
        crossOrMoveOn,
        moveOn,
        opening,
        crossQuestion,
        presentProblem,
        // Answer something the candidate said while coding.
        clarify,
        hint,
        reviewCode,
        closing,
    };

    Kind kind = Kind::opening;
    // The move of `crossOrMoveOn` and `moveOn`.
    InterviewerMove move;

    static InterviewerStep crossOrMoveOn(InterviewerMove move) { return {Kind::crossOrMoveOn, move}; }
    static InterviewerStep moveOn(InterviewerMove move) { return {Kind::moveOn, move}; }
    static InterviewerStep of(Kind kind) { return {kind, {}}; }

    bool operator==(const InterviewerStep&) const = default;
};

} // namespace velmo::core
