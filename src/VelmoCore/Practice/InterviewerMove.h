#pragma once

namespace velmo::core {

// Where the interviewer goes after the current question: a new main question (numbered from 1),
// the coding exercise, or the candidate's own questions.
struct InterviewerMove {
    enum class Kind { question, requestScreen, inviteQuestions };

    Kind kind = Kind::question;
    // The main question's number, for `question`.
    int number = 0;

    static InterviewerMove question(int number) { return {Kind::question, number}; }
    static InterviewerMove requestScreen() { return {Kind::requestScreen, 0}; }
    static InterviewerMove inviteQuestions() { return {Kind::inviteQuestions, 0}; }

    bool operator==(const InterviewerMove&) const = default;
};

} // namespace velmo::core
