/*
 * Checks the rules that lead a practice interview from the opening through questions and coding to
 * the closing. Two tables drive the main functions: nextStepAfterAnswer() picks the interviewer's
 * next step from the progress and the setup, and advance() then takes that step with the reply it
 * produced, updates the position and returns the state the practice enters. The remaining tests
 * cover when the screen is looked at and the label shown for each phase. Every case starts from a
 * position written by hand, so cases do not depend on each other.
 */
#include "Practice/InterviewPlan.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using Kind = InterviewerStep::Kind;
using Phase = PracticeProgress::Phase;

namespace {

// The arguments are what the plan's decisions depend on in these tests: the number of main
// questions, the cross-questions allowed for each, and whether a coding exercise follows. Topics,
// round, difficulty and language stay fixed.
PracticeSetup setup(int questionCount, int crossQuestions, bool includesCoding) {
    return PracticeSetup(QStringLiteral("Queues"), PracticeRound{}, PracticeDifficulty{}, questionCount,
                         crossQuestions, includesCoding, QStringLiteral("Python"));
}

// `mainAsked` includes the question now being discussed. `crossAsked` counts the follow-ups to it
// and starts again at 0 with the next main question; during the code review it counts review
// questions instead.
PracticeProgress progress(Phase phase, int mainAsked, int crossAsked, bool reviewingCode = false) {
    return PracticeProgress{phase, mainAsked, crossAsked, reviewingCode};
}

// An empty `choseFollowUp` stands for a reply that did not say which way it went, which is not the
// same as false. `problem` is filled for a reply that presents a coding problem.
InterviewerReply reply(std::optional<bool> choseFollowUp, std::optional<QString> problem = std::nullopt) {
    return InterviewerReply{QStringLiteral("Line."), std::move(problem), choseFollowUp};
}

// One call of advance(): `before` goes in together with the step and the reply, `after` is the
// position it must leave, and `next` is what it must return.
struct AdvanceCase {
    const char* name;
    // The kind of step decides whether the reply's choice counts. A plain cross-question adds a
    // follow-up even with `false`, and moveOn() moves on even with `true`; with crossOrMoveOn()
    // the choice decides.
    InterviewerStep step;
    // For crossOrMoveOn(question(3)) from two main questions and one follow-up, `true` leads to 2
    // and 2, `false` to 3 and 0. No choice is treated like `true`, so a reply without one does not
    // skip ahead.
    InterviewerReply reply;
    // The braces in the table give the progress, the current problem, the problems given so far
    // and whether the screen is shared, in that order.
    InterviewPlan::Position before;
    // Presenting a problem makes it current and appends it, so {earlier} becomes {earlier,
    // problem}. If the reply has no problem, the current one is cleared and the list stays as it
    // was.
    InterviewPlan::Position after;
    // The state tells what the practice waits for: an answer, the shared screen, or work on the
    // code. Hints and clarifications return to coding, while a code review returns to listening
    // because the candidate now has to speak.
    PracticeState next;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const AdvanceCase& c, std::ostream* os) {
    *os << c.name;
}

// Has no state of its own; it ties the parameter type to a suite that the table below can fill.
class InterviewPlanAdvance : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(InterviewPlanAdvance, MovesThePositionPastTheSpokenStep) {
    const auto& c = GetParam();
    // advance() changes the position in place, and the parameter is const, so it works on a copy.
    auto position = c.before;
    EXPECT_EQ(InterviewPlan::advance(position, c.step, c.reply), c.next);
    // Compared field by field, so a failure shows which part of the position went wrong.
    EXPECT_EQ(position.progress, c.after.progress);
    EXPECT_EQ(position.problem, c.after.problem);
    EXPECT_EQ(position.problemsGiven, c.after.problemsGiven);
    EXPECT_EQ(position.sharingScreen, c.after.sharingScreen);
}

// Two different problems, so that the PresentProblem row can show that a new one goes after the
// earlier one and does not replace it.
const QString earlier = QStringLiteral("Earlier problem");
const QString problem = QStringLiteral("Reverse a linked list.");

// The rows follow the course of an interview. The opening itself counts as the first main
// question, so 0 becomes 1. Going to the coding exercise keeps the 5 main questions but sets the
// follow-ups from 1 back to 0, and waits for the screen. ReviewCode counts as the first review
// question and sets the reviewing flag. Inviting questions drops the current problem and the
// sharing, yet keeps the list of problems given and the counts. The lambda at the end turns each
// name into part of a test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Steps, InterviewPlanAdvance,
    ::testing::Values(AdvanceCase{"Opening",
                                  InterviewerStep::of(Kind::opening),
                                  reply(std::nullopt),
                                  {progress(Phase::questions, 0, 0), std::nullopt, {}, false},
                                  {progress(Phase::questions, 1, 0), std::nullopt, {}, false},
                                  PracticeState::listening},
                      AdvanceCase{"CrossQuestion",
                                  InterviewerStep::of(Kind::crossQuestion),
                                  reply(false),
                                  {progress(Phase::questions, 2, 0), std::nullopt, {}, false},
                                  {progress(Phase::questions, 2, 1), std::nullopt, {}, false},
                                  PracticeState::listening},
                      AdvanceCase{"ChoseFollowUp",
                                  InterviewerStep::crossOrMoveOn(InterviewerMove::question(3)),
                                  reply(true),
                                  {progress(Phase::questions, 2, 1), std::nullopt, {}, false},
                                  {progress(Phase::questions, 2, 2), std::nullopt, {}, false},
                                  PracticeState::listening},
                      AdvanceCase{"NoChoiceCountsAsFollowUp",
                                  InterviewerStep::crossOrMoveOn(InterviewerMove::question(3)),
                                  reply(std::nullopt),
                                  {progress(Phase::questions, 2, 1), std::nullopt, {}, false},
                                  {progress(Phase::questions, 2, 2), std::nullopt, {}, false},
                                  PracticeState::listening},
                      AdvanceCase{"ChoseNextQuestion",
                                  InterviewerStep::crossOrMoveOn(InterviewerMove::question(3)),
                                  reply(false),
                                  {progress(Phase::questions, 2, 1), std::nullopt, {}, false},
                                  {progress(Phase::questions, 3, 0), std::nullopt, {}, false},
                                  PracticeState::listening},
                      AdvanceCase{"ChoseTheCodingExercise",
                                  InterviewerStep::crossOrMoveOn(InterviewerMove::requestScreen()),
                                  reply(false),
                                  {progress(Phase::questions, 5, 1), std::nullopt, {}, false},
                                  {progress(Phase::coding, 5, 0), std::nullopt, {}, false},
                                  PracticeState::waitingForScreen},
                      AdvanceCase{"MoveOnToQuestion",
                                  InterviewerStep::moveOn(InterviewerMove::question(4)),
                                  reply(true),
                                  {progress(Phase::questions, 3, 2), std::nullopt, {}, false},
                                  {progress(Phase::questions, 4, 0), std::nullopt, {}, false},
                                  PracticeState::listening},
                      AdvanceCase{"InviteQuestionsEndsSharingAndTheProblem",
                                  InterviewerStep::moveOn(InterviewerMove::inviteQuestions()),
                                  reply(std::nullopt),
                                  {progress(Phase::coding, 5, 3, true), problem, {problem}, true},
                                  {progress(Phase::wrapUp, 5, 3, true), std::nullopt, {problem}, false},
                                  PracticeState::listening},
                      AdvanceCase{"PresentProblem",
                                  InterviewerStep::of(Kind::presentProblem),
                                  reply(std::nullopt, problem),
                                  {progress(Phase::coding, 5, 0), std::nullopt, {earlier}, true},
                                  {progress(Phase::coding, 5, 0), problem, {earlier, problem}, true},
                                  PracticeState::coding},
                      AdvanceCase{"PresentProblemWithoutProblem",
                                  InterviewerStep::of(Kind::presentProblem),
                                  reply(std::nullopt),
                                  {progress(Phase::coding, 5, 0), earlier, {earlier}, false},
                                  {progress(Phase::coding, 5, 0), std::nullopt, {earlier}, false},
                                  PracticeState::coding},
                      AdvanceCase{"Hint",
                                  InterviewerStep::of(Kind::hint),
                                  reply(true),
                                  {progress(Phase::coding, 5, 0), problem, {problem}, true},
                                  {progress(Phase::coding, 5, 0), problem, {problem}, true},
                                  PracticeState::coding},
                      AdvanceCase{"Clarify",
                                  InterviewerStep::of(Kind::clarify),
                                  reply(std::nullopt),
                                  {progress(Phase::coding, 5, 0), problem, {problem}, false},
                                  {progress(Phase::coding, 5, 0), problem, {problem}, false},
                                  PracticeState::coding},
                      AdvanceCase{"ReviewCode",
                                  InterviewerStep::of(Kind::reviewCode),
                                  reply(std::nullopt),
                                  {progress(Phase::coding, 5, 0), problem, {problem}, true},
                                  {progress(Phase::coding, 5, 1, true), problem, {problem}, true},
                                  PracticeState::listening},
                      AdvanceCase{"Closing",
                                  InterviewerStep::of(Kind::closing),
                                  reply(std::nullopt),
                                  {progress(Phase::wrapUp, 5, 3, true), std::nullopt, {problem}, false},
                                  {progress(Phase::done, 5, 3, true), std::nullopt, {problem}, false},
                                  PracticeState::finished}),
    [](const auto& info) { return std::string(info.param.name); });

// One decision of nextStepAfterAnswer(): the progress after an answer, and the step expected to
// follow it.
struct NextCase {
    const char* name;
    // Empty when no practice has been set up; then there is no next step, whatever the progress
    // says.
    std::optional<PracticeSetup> setup;
    PracticeProgress progress;
    // Empty means the interviewer has nothing to say now: no setup, the interview is done, or the
    // candidate is still coding and the review has not begun.
    std::optional<InterviewerStep> expected;
};

// Needed separately from the overload above because GoogleTest chooses by parameter type.
void PrintTo(const NextCase& c, std::ostream* os) {
    *os << c.name;
}

class InterviewPlanNextStep : public ::testing::TestWithParam<NextCase> {};

TEST_P(InterviewPlanNextStep, FollowsTheCandidatesAnswer) {
    const auto& c = GetParam();
    EXPECT_EQ(InterviewPlan::nextStepAfterAnswer(c.progress, c.setup), c.expected);
}

// With five questions and two cross-questions allowed, question 2 goes through three decisions: at
// 0 follow-ups a cross-question is fixed, at 1 the interviewer chooses, at 2 the plan moves on to
// question 3. With none allowed it moves on at once. After question 5 the next move is the screen
// request, or the invitation to ask questions when there is no coding. The review has its own
// limit of three questions: with 2 asked there is still a choice even if the setup allows 0
// cross-questions, and with 3 asked the plan moves on.
INSTANTIATE_TEST_SUITE_P(
    Progress, InterviewPlanNextStep,
    ::testing::Values(
        NextCase{"NoSetUp", std::nullopt, progress(Phase::questions, 1, 0), std::nullopt},
        NextCase{"Done", setup(5, 2, true), progress(Phase::done, 5, 3, true), std::nullopt},
        NextCase{"WrapUpCloses", setup(5, 2, true), progress(Phase::wrapUp, 5, 3, true),
                 InterviewerStep::of(Kind::closing)},
        NextCase{"CodingBeforeTheReview", setup(5, 2, true), progress(Phase::coding, 5, 0), std::nullopt},
        NextCase{"FirstReviewQuestion", setup(5, 2, true), progress(Phase::coding, 5, 1, true),
                 InterviewerStep::crossOrMoveOn(InterviewerMove::inviteQuestions())},
        NextCase{"SecondReviewQuestion", setup(5, 0, true), progress(Phase::coding, 5, 2, true),
                 InterviewerStep::crossOrMoveOn(InterviewerMove::inviteQuestions())},
        NextCase{"ReviewAtMostThreeQuestions", setup(5, 2, true), progress(Phase::coding, 5, 3, true),
                 InterviewerStep::moveOn(InterviewerMove::inviteQuestions())},
        NextCase{"FirstCrossQuestionAlwaysAsked", setup(5, 2, true), progress(Phase::questions, 2, 0),
                 InterviewerStep::of(Kind::crossQuestion)},
        NextCase{"InterviewerChooses", setup(5, 2, true), progress(Phase::questions, 2, 1),
                 InterviewerStep::crossOrMoveOn(InterviewerMove::question(3))},
        NextCase{"CrossQuestionsUsedUp", setup(5, 2, true), progress(Phase::questions, 2, 2),
                 InterviewerStep::moveOn(InterviewerMove::question(3))},
        NextCase{"NoCrossQuestionsMovesOnDirectly", setup(5, 0, true), progress(Phase::questions, 2, 0),
                 InterviewerStep::moveOn(InterviewerMove::question(3))},
        NextCase{"AfterTheLastQuestionTheCode", setup(5, 2, true), progress(Phase::questions, 5, 1),
                 InterviewerStep::crossOrMoveOn(InterviewerMove::requestScreen())},
        NextCase{"AfterTheLastQuestionWithoutCoding", setup(5, 2, false), progress(Phase::questions, 5, 2),
                 InterviewerStep::moveOn(InterviewerMove::inviteQuestions())},
        NextCase{"SingleQuestionNoCrossNoCoding", setup(1, 0, false), progress(Phase::questions, 1, 0),
                 InterviewerStep::moveOn(InterviewerMove::inviteQuestions())}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterviewPlan, LooksAtTheScreenOnlyForCodingTurnsWhileSharing) {
    const auto coding = progress(Phase::coding, 5, 0);
    const auto reviewing = progress(Phase::coding, 5, 1, true);
    // During the review a follow-up would be about the code, so this choice belongs to the coding
    // turns although its step kind is also used between questions.
    const auto review = InterviewerStep::crossOrMoveOn(InterviewerMove::inviteQuestions());
    // These three kinds depend on what the candidate has written, so the sharing flag alone
    // decides the result.
    for (const auto kind : {Kind::clarify, Kind::hint, Kind::reviewCode}) {
        EXPECT_TRUE(InterviewPlan::looksAtScreen(InterviewerStep::of(kind), coding, true));
        EXPECT_FALSE(InterviewPlan::looksAtScreen(InterviewerStep::of(kind), coding, false));
    }
    EXPECT_TRUE(InterviewPlan::looksAtScreen(review, reviewing, true));
    EXPECT_FALSE(InterviewPlan::looksAtScreen(review, reviewing, false));
    // The same choice between questions, and the step that ends the review, do not.
    EXPECT_FALSE(InterviewPlan::looksAtScreen(InterviewerStep::crossOrMoveOn(InterviewerMove::question(2)),
                                              progress(Phase::questions, 1, 1), true));
    EXPECT_FALSE(InterviewPlan::looksAtScreen(InterviewerStep::moveOn(InterviewerMove::inviteQuestions()),
                                              reviewing, true));
    // The problem is given before there is any code to see, so the screen is left out even while
    // it is shared.
    EXPECT_FALSE(InterviewPlan::looksAtScreen(InterviewerStep::of(Kind::presentProblem), coding, true));
}

TEST(InterviewPlan, StepLabels) {
    // Wrapped in an optional because stepLabel() also accepts a missing setup, which the next line
    // checks: it gives an empty label.
    const std::optional<PracticeSetup> five = setup(5, 2, true);
    EXPECT_EQ(InterviewPlan::stepLabel(progress(Phase::questions, 1, 0), std::nullopt), QString());
    // Before the opening no question has been asked, but the label already says 1, not 0.
    EXPECT_EQ(InterviewPlan::stepLabel(progress(Phase::questions, 0, 0), five),
              QStringLiteral("Question 1 of 5"));
    EXPECT_EQ(InterviewPlan::stepLabel(progress(Phase::questions, 3, 0), five),
              QStringLiteral("Question 3 of 5"));
    // Two follow-ups give the same suffix as one would; the label does not count them.
    EXPECT_EQ(InterviewPlan::stepLabel(progress(Phase::questions, 3, 2), five),
              QStringLiteral("Question 3 of 5 \u00b7 follow-up"));
    // The count of 1 is a review question here, so the follow-up suffix must not appear.
    EXPECT_EQ(InterviewPlan::stepLabel(progress(Phase::coding, 5, 1, true), five),
              QStringLiteral("Coding exercise"));
    EXPECT_EQ(InterviewPlan::stepLabel(progress(Phase::wrapUp, 5, 0), five), QStringLiteral("Wrapping up"));
    // The finished interview keeps the label of the wrap-up phase.
    EXPECT_EQ(InterviewPlan::stepLabel(progress(Phase::done, 5, 0), five), QStringLiteral("Wrapping up"));
}

} // namespace
