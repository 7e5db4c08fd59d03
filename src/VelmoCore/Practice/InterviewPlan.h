#pragma once

#include "Models/PracticeSetup.h"
#include "Practice/InterviewerReply.h"
#include "Practice/InterviewerStep.h"
#include "Practice/PracticeProgress.h"
#include "Practice/PracticeState.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmo::core {

// The course of a practice interview: an opening, main questions with their cross-questions,
// optionally a coding exercise with its review, the candidate's own questions and a closing. Pure
// functions over where the interview stands; the live session applies them.
class InterviewPlan {
public:
    // What a spoken step changes.
    struct Position {
        PracticeProgress progress;
        // The coding problem currently given.
        std::optional<QString> problem;
        // Every problem given in the run, in order.
        QStringList problemsGiven;
        bool sharingScreen = false;

        bool operator==(const Position&) const = default;
    };

    InterviewPlan() = delete;

    // Moves the position past the step the interviewer has just spoken and returns the state to
    // enter once the line is said.
    static PracticeState advance(Position& position, const InterviewerStep& step,
                                 const InterviewerReply& reply);

    // The step that follows the candidate's answer; none when the interview has nothing left to
    // ask in this phase (during coding, until the code is being reviewed).
    static std::optional<InterviewerStep> nextStepAfterAnswer(const PracticeProgress& progress,
                                                              const std::optional<PracticeSetup>& setup);

    // Whether the turn for `step` takes a screenshot: only while the candidate shares the screen,
    // and only for the coding exercise's clarifications, hints and review questions.
    static bool looksAtScreen(const InterviewerStep& step, const PracticeProgress& progress,
                              bool sharingScreen);

    // "Question 2 of 5 · follow-up", "Coding exercise", "Wrapping up"; empty without a set-up.
    static QString stepLabel(const PracticeProgress& progress, const std::optional<PracticeSetup>& setup);

    // How many questions the code review gets, the review itself included.
    static constexpr int reviewQuestions = 3;
};

} // namespace velmo::core
