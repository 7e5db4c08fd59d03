/*
 * Decides how a practice interview proceeds, as rules over a small progress record. After an
 * answer, one function picks the next step from the phase and the counters; once the interviewer
 * has replied, another applies that step to the position and returns the state to enter. The
 * phases run from questions through an optional coding exercise to wrap-up and done. The counters
 * must change only after the choice, since the choice reads them.
 */
#include "Practice/InterviewPlan.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

using Kind = InterviewerStep::Kind;

// Carries out a move to the next part of the interview. A new question or the coding exercise
// starts with no follow-ups counted; inviting questions also ends screen sharing and drops the
// current problem.
PracticeState applyMove(InterviewPlan::Position& position, const InterviewerMove& move) {
    auto& progress = position.progress;
    switch (move.kind) {
    case InterviewerMove::Kind::question:
        progress.mainAsked = move.number;
        progress.crossAsked = 0;
        return PracticeState::listening;
    case InterviewerMove::Kind::requestScreen:
        progress.phase = PracticeProgress::Phase::coding;
        progress.crossAsked = 0;
        return PracticeState::waitingForScreen;
    case InterviewerMove::Kind::inviteQuestions:
        progress.phase = PracticeProgress::Phase::wrapUp;
        position.sharingScreen = false;
        position.problem.reset();
        return PracticeState::listening;
    }
    return PracticeState::listening;
}

} // namespace

PracticeState InterviewPlan::advance(Position& position, const InterviewerStep& step,
                                     const InterviewerReply& reply) {
    auto& progress = position.progress;
    switch (step.kind) {
    case Kind::opening:
        progress.mainAsked = 1;
        progress.crossAsked = 0;
        return PracticeState::listening;
    case Kind::crossQuestion:
        ++progress.crossAsked;
        return PracticeState::listening;
    case Kind::crossOrMoveOn:
        // A reply that names no choice counts as a follow-up: the candidate answers it either way.
        if (reply.choseFollowUp.value_or(true)) {
            ++progress.crossAsked;
            return PracticeState::listening;
        }
        // The interviewer chose to move on, so the move prepared with the step takes effect now.
        return applyMove(position, step.move);
    case Kind::moveOn:
        return applyMove(position, step.move);
    case Kind::presentProblem:
        position.problem = reply.problem;
        // A reply without a problem clears the current one but adds nothing to the list of those
        // given.
        if (reply.problem) {
            position.problemsGiven.append(*reply.problem);
        }
        return PracticeState::coding;
    case Kind::clarify:
    case Kind::hint:
        return PracticeState::coding;
    case Kind::reviewCode:
        progress.reviewingCode = true;
        // The review itself counts as the first question about the code, so the limit in
        // nextStepAfterAnswer includes it.
        progress.crossAsked = 1;
        return PracticeState::listening;
    case Kind::closing:
        progress.phase = PracticeProgress::Phase::done;
        return PracticeState::finished;
    }
    return PracticeState::listening;
}

// Empty means that no step follows an answer: there is no setup, the interview is done, or the
// candidate is still coding and no review has begun. Example with 3 questions and 2
// cross-questions: after the first answer comes a fixed cross-question, then a choice between a
// follow-up and question 2, and, if the follow-up was taken, a plain move to question 2.
std::optional<InterviewerStep> InterviewPlan::nextStepAfterAnswer(const PracticeProgress& progress,
                                                                  const std::optional<PracticeSetup>& setup) {
    if (!setup) {
        return std::nullopt;
    }
    switch (progress.phase) {
    case PracticeProgress::Phase::done:
        return std::nullopt;
    case PracticeProgress::Phase::wrapUp:
        return InterviewerStep::of(Kind::closing);
    case PracticeProgress::Phase::coding:
        if (!progress.reviewingCode) {
            return std::nullopt;
        }
        if (progress.crossAsked < reviewQuestions) {
            return InterviewerStep::crossOrMoveOn(InterviewerMove::inviteQuestions());
        }
        return InterviewerStep::moveOn(InterviewerMove::inviteQuestions());
    case PracticeProgress::Phase::questions:
        break;
    }
    // The first cross-question is always asked.
    if (setup->crossQuestions() > 0 && progress.crossAsked == 0) {
        return InterviewerStep::of(Kind::crossQuestion);
    }
    // Where to go once this question is exhausted: the next main question, else the coding
    // exercise if the setup has one, else the candidate's own questions.
    InterviewerMove move = InterviewerMove::inviteQuestions();
    if (progress.mainAsked < setup->questionCount()) {
        move = InterviewerMove::question(progress.mainAsked + 1);
    } else if (setup->includesCoding()) {
        move = InterviewerMove::requestScreen();
    }
    if (progress.crossAsked < setup->crossQuestions()) {
        return InterviewerStep::crossOrMoveOn(move);
    }
    return InterviewerStep::moveOn(move);
}

bool InterviewPlan::looksAtScreen(const InterviewerStep& step, const PracticeProgress& progress,
                                  bool sharingScreen) {
    if (!sharingScreen) {
        return false;
    }
    switch (step.kind) {
    case Kind::clarify:
    case Kind::hint:
    case Kind::reviewCode:
        return true;
    // This step also occurs between ordinary questions, where the screen is of no use; only during
    // a code review does it matter.
    case Kind::crossOrMoveOn:
        return progress.reviewingCode;
    default:
        return false;
    }
}

QString InterviewPlan::stepLabel(const PracticeProgress& progress,
                                 const std::optional<PracticeSetup>& setup) {
    if (!setup) {
        return {};
    }
    switch (progress.phase) {
    case PracticeProgress::Phase::questions: {
        // Before the opening mainAsked may still be 0, which shows as question 1.
        QString label =
            u"Question %1 of %2"_s.arg(std::max(progress.mainAsked, 1)).arg(setup->questionCount());
        if (progress.crossAsked >= 1) {
            label += u" · follow-up"_s;
        }
        return label;
    }
    case PracticeProgress::Phase::coding:
        return u"Coding exercise"_s;
    case PracticeProgress::Phase::wrapUp:
    case PracticeProgress::Phase::done:
        return u"Wrapping up"_s;
    }
    return {};
}

} // namespace velmo::core
