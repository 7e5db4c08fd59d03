/*
 * Runs practice interviews in `LiveSession` against a scripted answer engine, voice, screen
 * capturer and clock, and checks what is asked, spoken, stored and shown along the way. Turns
 * share one path: a control or the candidate's silence makes the session ask the engine, the reply
 * becomes a spoken line, and the end of that line settles the next state. Much of this is queued,
 * so a test runs the pending work before it checks the outcome. A walk through a full plan comes
 * first; later tests cover the timers, failures, screen sharing, slow microphone starts and
 * endings around it.
 */
#include "AI/AnswerStreamFeed.h"
#include "PracticeSessionFixture.h"

#include <QStringList>
#include <functional>

using namespace velmo::core;
using velmo::test::PracticeSessionFixture;
using Kind = InterviewerStep::Kind;
using Phase = PracticeProgress::Phase;

namespace {

using LivePractice = PracticeSessionFixture;

// Must be absent while the closing line is still being spoken and present once it is over, so the
// walk checks it on both sides of `finishLine`.
const QString complete = QStringLiteral("Practice complete. End the session to see your feedback.");

// For steps that carry no move. Steps that may or must go on to something else need an
// `InterviewerMove` and are built with `crossOrMoveOn` or `moveOn`.
InterviewerStep step(Kind kind) {
    return InterviewerStep::of(kind);
}

// One interviewer turn of a walk through the plan: what the candidate does, the step that must be
// asked for, the model's reply and where the interview stands once the line is said.
struct Turn {
    // Empty for the opening turn, because starting the session already asks for it. The loop tests
    // it before the call, as calling an empty `std::function` throws.
    std::function<void(LiveSession&)> control;
    InterviewerStep step;
    // Raw model text, which may carry a marker or the `SAY:` and `PROBLEM:` parts. Where the step
    // leaves a choice, the marker settles it: `[NEXT]` takes question 1 with one follow-up to
    // question 2 with none, while `[FOLLOW-UP]` keeps question 2 and raises its follow-ups from 1
    // to 2.
    QString reply;
    // What is left for the voice once the marker and the problem text are taken out. The stored
    // transcript must hold the same words.
    QString spoken;
    // Holds only after the voice has finished; until then the session is in `speaking`, whatever
    // the turn.
    PracticeState state;
    // Phase, question number counted from 1, follow-ups so far, and a flag that turns true with
    // the code review and stays true. The follow-up count starts again at 0 with a new question
    // and with the coding exercise. The review question itself counts, so `finishCoding` takes it
    // from 0 to 1.
    PracticeProgress progress;
    QString label;
};

void done(LiveSession& live) {
    live.finishPracticeAnswer();
}

// Plays all turns on one session, since each step depends on the progress the turns before it left
// behind. The plan has five questions, at most two cross questions for each, and a coding
// exercise.
TEST_F(LivePractice, AWholeInterviewWalksThroughItsPlan) {
    auto live = startPractice(setup(5, 2, true));
    ASSERT_EQ(live->state().practice(), PracticeState::thinking);

    // The other way to end an answer: say something and then stay quiet. The first second gets
    // past the short time after a line in which the candidate is not heard; the four seconds after
    // the phrase are the silence that moves the interview on. Without a phrase in between there
    // would be no wait to run out.
    const auto silence = [this](LiveSession& session) {
        time.advance(1);
        candidateSays(session, QStringLiteral("I built the queue with two stacks."));
        time.advance(4);
    };
    const auto toQuestion = [](int n) { return InterviewerMove::question(n); };
    // Kept whole, with its markup and line break, because the session must hand back exactly what
    // followed `PROBLEM:`. It is shown to the candidate and not spoken.
    const QString problem = QStringLiteral("**Two sum**\nFind two numbers that add up to a target.");
    // The expected step follows from the follow-ups already given. With a limit of two, an answer
    // after 0 follow-ups must get a cross question, after 1 the model may choose, and after 2 it
    // must move on. Question 2 uses up both, so its last step is `moveOn`; the others leave by
    // `[NEXT]` after one. The code review has its own count: the model may choose after 1 and 2,
    // and after 3 it must invite the candidate's questions.
    const std::vector<Turn> walk = {
        {{},
         step(Kind::opening),
         "Hi, I'm Sam. Tell me about yourself.",
         "Hi, I'm Sam. Tell me about yourself.",
         PracticeState::listening,
         {Phase::questions, 1, 0, false},
         "Question 1 of 5"},
        {done,
         step(Kind::crossQuestion),
         "What was hardest?",
         "What was hardest?",
         PracticeState::listening,
         {Phase::questions, 1, 1, false},
         "Question 1 of 5 \u00b7 follow-up"},
        {done,
         InterviewerStep::crossOrMoveOn(toQuestion(2)),
         "[NEXT] How does a queue work?",
         "How does a queue work?",
         PracticeState::listening,
         {Phase::questions, 2, 0, false},
         "Question 2 of 5"},
        {done,
         step(Kind::crossQuestion),
         "Why two stacks?",
         "Why two stacks?",
         PracticeState::listening,
         {Phase::questions, 2, 1, false},
         "Question 2 of 5 \u00b7 follow-up"},
        {done,
         InterviewerStep::crossOrMoveOn(toQuestion(3)),
         "[FOLLOW-UP] And the cost?",
         "And the cost?",
         PracticeState::listening,
         {Phase::questions, 2, 2, false},
         "Question 2 of 5 \u00b7 follow-up"},
        {done,
         InterviewerStep::moveOn(toQuestion(3)),
         "Tell me about a priority queue.",
         "Tell me about a priority queue.",
         PracticeState::listening,
         {Phase::questions, 3, 0, false},
         "Question 3 of 5"},
        {silence,
         step(Kind::crossQuestion),
         "Which heap?",
         "Which heap?",
         PracticeState::listening,
         {Phase::questions, 3, 1, false},
         "Question 3 of 5 \u00b7 follow-up"},
        {silence,
         InterviewerStep::crossOrMoveOn(toQuestion(4)),
         "[NEXT] What is backpressure?",
         "What is backpressure?",
         PracticeState::listening,
         {Phase::questions, 4, 0, false},
         "Question 4 of 5"},
        {done,
         step(Kind::crossQuestion),
         "Give an example.",
         "Give an example.",
         PracticeState::listening,
         {Phase::questions, 4, 1, false},
         "Question 4 of 5 \u00b7 follow-up"},
        {done,
         InterviewerStep::crossOrMoveOn(toQuestion(5)),
         "[NEXT] Last one: dead letters?",
         "Last one: dead letters?",
         PracticeState::listening,
         {Phase::questions, 5, 0, false},
         "Question 5 of 5"},
        {done,
         step(Kind::crossQuestion),
         "When would you retry?",
         "When would you retry?",
         PracticeState::listening,
         {Phase::questions, 5, 1, false},
         "Question 5 of 5 \u00b7 follow-up"},
        {done,
         InterviewerStep::crossOrMoveOn(InterviewerMove::requestScreen()),
         "[NEXT] Let's code. Please share your screen.",
         "Let's code. Please share your screen.",
         PracticeState::waitingForScreen,
         {Phase::coding, 5, 0, false},
         "Coding exercise"},
        {[](LiveSession& session) { session.continueWithoutSharingScreen(); },
         step(Kind::presentProblem),
         "SAY: The problem is on your screen.\nPROBLEM: " + problem,
         "The problem is on your screen.",
         PracticeState::coding,
         {Phase::coding, 5, 0, false},
         "Coding exercise"},
        {[](LiveSession& session) { session.requestPracticeHint(); },
         step(Kind::hint),
         "Think about what you have seen.",
         "Think about what you have seen.",
         PracticeState::coding,
         {Phase::coding, 5, 0, false},
         "Coding exercise"},
        {[](LiveSession& session) { session.finishCoding(); },
         step(Kind::reviewCode),
         "Walk me through it.",
         "Walk me through it.",
         PracticeState::listening,
         {Phase::coding, 5, 1, true},
         "Coding exercise"},
        {done,
         InterviewerStep::crossOrMoveOn(InterviewerMove::inviteQuestions()),
         "[FOLLOW-UP] What about an empty list?",
         "What about an empty list?",
         PracticeState::listening,
         {Phase::coding, 5, 2, true},
         "Coding exercise"},
        {done,
         InterviewerStep::crossOrMoveOn(InterviewerMove::inviteQuestions()),
         "[FOLLOW-UP] And the complexity?",
         "And the complexity?",
         PracticeState::listening,
         {Phase::coding, 5, 3, true},
         "Coding exercise"},
        {done,
         InterviewerStep::moveOn(InterviewerMove::inviteQuestions()),
         "Do you have questions for me?",
         "Do you have questions for me?",
         PracticeState::listening,
         {Phase::wrapUp, 5, 3, true},
         "Wrapping up"},
        {done,
         step(Kind::closing),
         "Thanks, we'll be in touch.",
         "Thanks, we'll be in touch.",
         PracticeState::finished,
         {Phase::done, 5, 3, true},
         "Wrapping up"},
    };

    QStringList spoken;
    // The index serves for the turn, the request and the spoken line alike, which works only
    // because each turn makes exactly one of each. An extra or missing request therefore stops the
    // test at the turn that caused it.
    for (qsizetype i = 0; i < qsizetype(walk.size()); ++i) {
        SCOPED_TRACE(testing::Message() << "turn " << i);
        const auto& turn = walk.at(std::size_t(i));
        if (turn.control) {
            turn.control(*live);
        }
        // A control only queues the request, so the engine has nothing to count until the loop has
        // run. After `silence` the request is already out and this changes nothing.
        time.runPending();
        ASSERT_EQ(engine->requests().size(), i + 1);
        EXPECT_TRUE(asksFor(*live, i, turn.step));
        EXPECT_EQ(live->state().practice(), PracticeState::thinking);

        engine->reply({turn.reply});
        time.runPending();
        EXPECT_EQ(live->state().practice(), PracticeState::speaking);
        ASSERT_EQ(voice->lines().size(), i + 1);
        EXPECT_EQ(voice->lines().last(), turn.spoken);
        // The state and the completion notice wait for the voice.
        EXPECT_NE(live->state().notice(), complete);
        // The only time that passes while the line is spoken. It becomes the length of the stored
        // line, which the transcript check below expects to be 2 seconds.
        time.advance(2);
        voice->finishLine();
        time.runPending();

        EXPECT_EQ(live->state().practice(), turn.state);
        EXPECT_EQ(live->state().practiceProgress(), turn.progress);
        EXPECT_EQ(live->practiceStepLabel(), turn.label);
        spoken.append(turn.spoken);
        if (turn.step.kind == Kind::presentProblem) {
            EXPECT_EQ(live->state().practiceProblem(), problem);
        }
    }
    EXPECT_EQ(live->state().notice(), complete);
    // The problem leaves the state when the interview ends, but it stays in the list of problems
    // given, which outlives the exercise.
    EXPECT_EQ(live->state().practiceProblem(), std::nullopt);
    EXPECT_EQ(live->practiceProblemsGiven(), QStringList{problem});
    EXPECT_FALSE(live->state().isSharingScreenWithInterviewer());
    // The walk goes on without sharing, so neither the hint nor the code review may capture the
    // screen.
    EXPECT_EQ(capturer->captures(), 0);

    // Every line is in the stored transcript, as the other side, lasting as long as it was spoken.
    QStringList stored;
    for (const auto& line : interviewerLines(*live)) {
        stored.append(line.text);
        EXPECT_DOUBLE_EQ(line.endedAt - line.startedAt, 2);
    }
    // Equal lists show that no marker and no problem text got into the transcript, and that the
    // hint is stored like the other lines, in the order spoken.
    EXPECT_EQ(stored, spoken);

    // Nothing moves the finished interview on.
    live->finishPracticeAnswer();
    live->repeatPracticeQuestion();
    live->requestPracticeHint();
    // Longer than the four seconds of silence that would move a listening interview on, so a wait
    // left over from an earlier turn would show as an extra request.
    time.advance(10);
    EXPECT_EQ(engine->requests().size(), qsizetype(walk.size()));
    EXPECT_EQ(live->state().practice(), PracticeState::finished);
}

// The smallest plan. With no cross questions allowed, the first answer must already move on, and
// with no coding the move is the invitation to ask questions. That makes three requests: opening,
// invitation and closing.
TEST_F(LivePractice, OneQuestionWithoutCrossQuestionsOrCodingGoesStraightToTheClose) {
    auto live = startPractice(setup(1, 0, false));
    interviewerSays(QStringLiteral("Welcome. Please introduce yourself."));
    EXPECT_EQ(live->practiceStepLabel(), QStringLiteral("Question 1 of 1"));

    live->finishPracticeAnswer();
    time.runPending();
    ASSERT_TRUE(asksFor(*live, 1, InterviewerStep::moveOn(InterviewerMove::inviteQuestions())));
    interviewerSays(QStringLiteral("Any questions for me?"));
    EXPECT_EQ(live->practiceStepLabel(), QStringLiteral("Wrapping up"));
    EXPECT_EQ(live->state().practice(), PracticeState::listening);

    live->finishPracticeAnswer();
    time.runPending();
    ASSERT_TRUE(asksFor(*live, 2, step(Kind::closing)));
    interviewerSays(QStringLiteral("Thank you, goodbye."));
    EXPECT_EQ(live->state().practice(), PracticeState::finished);
    EXPECT_EQ(live->state().notice(), complete);
    EXPECT_EQ(engine->requests().size(), 3);
}

// With no voice there is no end of speech to wait for, so the line starts and ends at the same
// moment and the session is listening again within one run of the loop.
TEST_F(LivePractice, WithoutAVoiceTheLineIsInTheTranscriptAndTheStateMovesOnAtOnce) {
    auto live = startPractice(setup(1, 0, false), {.voice = false, .capturer = true});
    // Both changes happen inside a single `runPending`, so reading the state afterwards would show
    // only `listening`. The list is connected after the start and so does not contain `thinking`.
    std::vector<std::optional<PracticeState>> states;
    QObject::connect(&live->state(), &LiveState::practiceChanged,
                     [&](std::optional<PracticeState> state) { states.push_back(state); });
    engine->reply({QStringLiteral("Hello there.")});
    time.runPending();
    EXPECT_EQ(states,
              (std::vector<std::optional<PracticeState>>{PracticeState::speaking, PracticeState::listening}));
    const auto lines = interviewerLines(*live);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().text, QStringLiteral("Hello there."));
    EXPECT_EQ(lines.front().startedAt, time.now());
    EXPECT_EQ(lines.front().endedAt, time.now());
}

// Keeps the interviewer's voice, picked up by the microphone, from counting as the candidate's
// answer. A phrase 0.5 seconds after the line is still dropped, and one at 0.5 + 0.2 = 0.7 seconds
// is kept.
TEST_F(LivePractice, TheCandidateIsNotHeardWhileTheInterviewerSpeaksNorJustAfter) {
    auto live = startPractice(setup());
    engine->reply({QStringLiteral("Tell me about yourself.")});
    time.runPending();
    // Taken while the line is still being spoken. The later comparison by size shows that the line
    // was already in the turns by then and that neither dropped phrase added one.
    const auto interviewerOnly = live->state().turns();
    time.advance(2);
    candidateSays(*live, QStringLiteral("Tell me about yourself."));
    voice->finishLine();
    time.runPending();
    time.advance(0.5);
    candidateSays(*live, QStringLiteral("Sure, so"));
    EXPECT_EQ(live->state().turns().size(), interviewerOnly.size());
    time.advance(0.2);
    candidateSays(*live, QStringLiteral("I work on message queues."));
    EXPECT_EQ(live->state().turns().last().text, QStringLiteral("I work on message queues."));
    EXPECT_EQ(live->state().turns().last().speaker, Speaker::me);
}

// Two ways for a turn to fail, and both must end in `listening`, or the candidate would be stuck
// in `thinking`, where the controls do nothing. A blank reply leaves no turn, no notice and no
// progress, while a network failure gives a notice.
TEST_F(LivePractice, AnUnusableReplyOrAFailureFallsBackSoTheCandidateCanGoOn) {
    auto live = startPractice(setup());
    // An empty line falls back silently.
    engine->reply({QStringLiteral("  ")});
    time.runPending();
    EXPECT_EQ(live->state().practice(), PracticeState::listening);
    EXPECT_EQ(live->state().notice(), std::nullopt);
    EXPECT_TRUE(live->state().turns().isEmpty());
    EXPECT_EQ(live->state().practiceProgress(), PracticeProgress());

    // A failed request without an image is told and not retried.
    live->finishPracticeAnswer();
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 2);
    engine->latestFeed().fail(AnswerEngineError::network(QStringLiteral("timed out")));
    time.runPending();
    EXPECT_EQ(engine->requests().size(), 2);
    EXPECT_EQ(
        live->state().notice(),
        QStringLiteral("The interviewer could not continue: Could not reach the model server: timed out"));
    EXPECT_EQ(live->state().practice(), PracticeState::listening);

    // The failed turn leaves the interview usable: done answering asks the engine once more, which
    // makes the third request.
    live->finishPracticeAnswer();
    time.runPending();
    EXPECT_EQ(engine->requests().size(), 3);
    EXPECT_EQ(live->state().practice(), PracticeState::thinking);
}

// Goes through three states in turn and calls the controls that do not belong there. The counts of
// requests, captures and spoken lines must stay as they were, apart from what the opening itself
// needs.
TEST_F(LivePractice, ControlsInStatesThatDoNotAcceptThemDoNothing) {
    auto live = startPractice(setup());
    // Thinking.
    live->finishPracticeAnswer();
    live->repeatPracticeQuestion();
    live->requestPracticeHint();
    live->finishCoding();
    live->sharePracticeScreen();
    live->continueWithoutSharingScreen();
    // Lets anything the ignored controls might have queued come out. Without it the count would
    // stay at 1 even if one of them had asked for a turn.
    time.runPending();
    EXPECT_EQ(engine->requests().size(), 1);
    EXPECT_EQ(capturer->captures(), 0);

    // Speaking.
    engine->reply({QStringLiteral("Hello, introduce yourself.")});
    time.runPending();
    ASSERT_EQ(live->state().practice(), PracticeState::speaking);
    live->finishPracticeAnswer();
    live->repeatPracticeQuestion();
    time.runPending();
    EXPECT_EQ(engine->requests().size(), 1);
    EXPECT_EQ(voice->lines().size(), 1);

    // Listening: no hint, no code review, no screen.
    voice->finishLine();
    time.runPending();
    live->requestPracticeHint();
    live->finishCoding();
    live->continueWithoutSharingScreen();
    time.runPending();
    EXPECT_EQ(engine->requests().size(), 1);
    EXPECT_EQ(live->state().practice(), PracticeState::listening);
}

// One setting of the automatic advance preference and whether four seconds of silence should then
// lead to a request. `name` becomes the end of the test's name.
struct SilenceCase {
    const char* name;
    bool autoAdvance;
    bool advances;
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter
// in messages, in place of the raw bytes of the struct.
void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.name;
}

class LivePracticeSilence : public PracticeSessionFixture,
                            public ::testing::WithParamInterface<SilenceCase> {};

// Each phrase restarts the count. The first is followed by 3 seconds, an unfinished phrase by 3
// more and the last by 3.9, so about 10 seconds pass without a request. Only 3.9 + 0.1 = 4 seconds
// after the last finished phrase may the interview move on.
TEST_P(LivePracticeSilence, MovesOnAfterFourSecondsOfSilenceOnlyWithThePreference) {
    settings.setPracticeAutoAdvance(GetParam().autoAdvance);
    auto live = startPractice(setup());
    interviewerSays(QStringLiteral("Tell me about yourself."));
    time.advance(1);

    candidateSays(*live, QStringLiteral("I have worked on queues"));
    time.advance(3);
    // Speaking on cancels the wait; it starts again from the next finished phrase.
    candidateSays(*live, QStringLiteral("for about five"), false);
    // The first phrase is now 6 seconds old. Had its wait not been cancelled, it would have run
    // out at 4 and the check for a single request below would fail.
    time.advance(3);
    candidateSays(*live, QStringLiteral("for about five years."));
    time.advance(3.9);
    EXPECT_EQ(engine->requests().size(), 1);
    time.advance(0.1);
    EXPECT_EQ(engine->requests().size(), GetParam().advances ? 2 : 1);
    if (GetParam().advances) {
        EXPECT_TRUE(asksFor(*live, 1, step(Kind::crossQuestion)));
        EXPECT_EQ(live->state().practice(), PracticeState::thinking);
    } else {
        // With the preference off no length of silence is enough, but done answering must still
        // work.
        time.advance(30);
        EXPECT_EQ(engine->requests().size(), 1);
        EXPECT_EQ(live->state().practice(), PracticeState::listening);
        live->finishPracticeAnswer();
        time.runPending();
        EXPECT_EQ(engine->requests().size(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Preference, LivePracticeSilence,
                         ::testing::Values(SilenceCase{"On", true, true}, SilenceCase{"Off", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The phrase starts a four-second wait, and done answering comes before it ends. If the wait
// survived, the 10 seconds below would bring a third request for the same answer. The engine is
// left without a reply, so the session stays in `thinking`.
TEST_F(LivePractice, SilenceOutsideListeningDoesNotMoveOn) {
    auto live = startPractice(setup());
    interviewerSays(QStringLiteral("Tell me about yourself."));
    time.advance(1);
    candidateSays(*live, QStringLiteral("I have worked on queues."));
    // Pressing done answering replaces the pending wait.
    live->finishPracticeAnswer();
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 2);
    time.advance(10);
    EXPECT_EQ(engine->requests().size(), 2);
    EXPECT_EQ(live->state().practice(), PracticeState::thinking);
}

// Starts a one-question interview with coding and brings it to the coding exercise.
class LivePracticeCoding : public PracticeSessionFixture {
protected:
    // Makes three requests on the way: the opening, the request for the screen and the problem.
    // With `sharing`, the test capture has to succeed before the problem is asked for. The checks
    // are `EXPECT_*` because `ASSERT_*` cannot be used in a function that returns a value. A test
    // that wants another engine must replace `engine` before the call.
    std::unique_ptr<LiveSession> startCoding(bool sharing, Parts parts = {}) {
        auto live = startPractice(setup(1, 0, true), parts);
        interviewerSays(QStringLiteral("Introduce yourself, please."));
        live->finishPracticeAnswer();
        time.runPending();
        interviewerSays(QStringLiteral("Let's code. Please share your screen."));
        EXPECT_EQ(live->state().practice(), PracticeState::waitingForScreen);
        if (sharing) {
            live->sharePracticeScreen();
            capturer->succeed(velmo::test::ScriptedScreenCapturer::screen(QStringLiteral("test")));
        } else {
            live->continueWithoutSharingScreen();
        }
        time.runPending();
        EXPECT_TRUE(asksFor(*live, engine->requests().size() - 1, step(Kind::presentProblem), sharing));
        interviewerSays(QStringLiteral("SAY: Here is the problem.\nPROBLEM: Sum a list."));
        EXPECT_EQ(live->state().practice(), PracticeState::coding);
        // Gets past the time after a line in which speech is dropped, so that a test can let the
        // candidate speak right away.
        time.advance(1);
        return live;
    }
};

// In the coding exercise silence does not end the turn, since the candidate is expected to work
// quietly or think aloud. Only a question is taken up, after two seconds rather than four.
TEST_F(LivePracticeCoding, AClarifyingQuestionIsAnsweredTwoSecondsLaterThinkingAloudIsNot) {
    auto live = startCoding(false);
    // The number of requests so far, which is also the index of the next one.
    const auto before = engine->requests().size();

    candidateSays(*live, QStringLiteral("I will loop over the list and keep a running total."));
    time.advance(5);
    EXPECT_EQ(engine->requests().size(), before);

    candidateSays(*live, QStringLiteral("What is the input format?"));
    time.advance(1.9);
    EXPECT_EQ(engine->requests().size(), before);
    time.advance(0.1);
    ASSERT_EQ(engine->requests().size(), before + 1);
    EXPECT_TRUE(asksFor(*live, before, step(Kind::clarify)));
    interviewerSays(QStringLiteral("A list of integers."));
    EXPECT_EQ(live->state().practice(), PracticeState::coding);
    // A clarification is not a follow-up: the count stays at 0 and the review flag stays false.
    EXPECT_EQ(live->state().practiceProgress(), (PracticeProgress{Phase::coding, 1, 0, false}));

    // Only what was said after the interviewer's last line counts: the question asked before the
    // hint is not taken up again.
    time.advance(1);
    candidateSays(*live, QStringLiteral("Can the list be empty?"));
    live->requestPracticeHint();
    time.runPending();
    ASSERT_TRUE(asksFor(*live, before + 1, step(Kind::hint)));
    time.advance(1);
    interviewerSays(QStringLiteral("Think of the first element."));
    time.advance(1);
    candidateSays(*live, QStringLiteral("Right, I start from the first element."));
    // Far more than the two seconds a question needs. The total is `before` plus the clarification
    // and the hint; a third request would mean that the question about the empty list was still
    // waiting.
    time.advance(5);
    EXPECT_EQ(engine->requests().size(), before + 2);
}

// Repeating uses the line already at hand and makes no request. Only the spoken part comes again,
// not the problem text, and the session goes back to `coding`, where it was, rather than to
// `listening`.
TEST_F(LivePracticeCoding, RepeatSpeaksTheLastLineAgainAndReturnsToTheState) {
    auto live = startCoding(false);
    // A copy of all turns, so that the comparisons below notice a repeated line stored twice as
    // well as an echo taken for the candidate.
    const auto transcript = live->state().turns();
    const auto requests = engine->requests().size();

    live->repeatPracticeQuestion();
    EXPECT_EQ(live->state().practice(), PracticeState::speaking);
    ASSERT_TRUE(voice->isSpeaking());
    EXPECT_EQ(voice->lines().last(), QStringLiteral("Here is the problem."));
    // The interviewer's own voice is not the candidate's answer.
    candidateSays(*live, QStringLiteral("Here is the problem."));
    voice->finishLine();
    time.runPending();
    EXPECT_EQ(live->state().practice(), PracticeState::coding);
    EXPECT_EQ(live->state().turns(), transcript);
    EXPECT_EQ(engine->requests().size(), requests);

    // Speech within the hold-off after the line is dropped; later speech counts.
    time.advance(0.5);
    candidateSays(*live, QStringLiteral("Heard you"));
    EXPECT_EQ(live->state().turns(), transcript);
    time.advance(0.2);
    candidateSays(*live, QStringLiteral("Got it, I will start now"));
    EXPECT_EQ(live->state().turns().last().text, QStringLiteral("Got it, I will start now"));
}

// Asking for a repeat must not count as an answer. The phrase before it had started the silence
// wait, and the 10 seconds after the repeated line show that the wait is gone. In the second
// session there is no voice to repeat with, so the control leaves the state alone.
TEST_F(LivePractice, RepeatWhileListeningCancelsTheSilenceWaitAndNeedsAVoice) {
    auto live = startPractice(setup());
    interviewerSays(QStringLiteral("Tell me about yourself."));
    time.advance(1);
    candidateSays(*live, QStringLiteral("Sorry, could you say that again"));
    time.advance(1);
    live->repeatPracticeQuestion();
    ASSERT_EQ(voice->lines(), (QStringList{"Tell me about yourself.", "Tell me about yourself."}));
    voice->finishLine();
    time.runPending();
    EXPECT_EQ(live->state().practice(), PracticeState::listening);
    time.advance(10);
    EXPECT_EQ(engine->requests().size(), 1);

    auto silent = startPractice(setup(), {.voice = false, .capturer = true});
    engine->reply({QStringLiteral("Hello.")});
    time.runPending();
    ASSERT_EQ(silent->state().practice(), PracticeState::listening);
    silent->repeatPracticeQuestion();
    EXPECT_EQ(silent->state().practice(), PracticeState::listening);
}

// Follows the captures through the exercise: one for the share itself, one for the hint and one
// for the code review. After sharing stops, the count must stay at 3.
TEST_F(LivePracticeCoding, SharingTheScreenShowsItToTheCodingTurns) {
    engine = std::make_shared<velmo::test::ScriptedAnswerEngine>(
        time, velmo::test::ScriptedAnswerEngine::Options{.acceptsImages = true});
    auto live = startCoding(true);
    EXPECT_TRUE(live->state().isSharingScreenWithInterviewer());
    // The test screenshot only; presenting the problem does not look.
    EXPECT_EQ(capturer->captures(), 1);

    const auto before = engine->requests().size();
    live->requestPracticeHint();
    time.runPending();
    EXPECT_EQ(live->state().practice(), PracticeState::thinking);
    // With sharing on, the request waits for the screenshot. The session is already `thinking`,
    // but the engine hears nothing until the capture succeeds.
    EXPECT_EQ(engine->requests().size(), before);
    ASSERT_EQ(capturer->pending(), 1);
    const auto progress = live->state().practiceProgress();
    // The expected prompt is built from settled turns only, so volatile ones are left out here.
    // Together with `progress` it is taken before the reply, which could change both.
    QList<TranscriptTurn> committed;
    for (const auto& turn : live->state().turns()) {
        if (!turn.isVolatile) {
            committed.append(turn);
        }
    }
    capturer->succeed(velmo::test::ScriptedScreenCapturer::screen(QStringLiteral("def total(xs): pass")));
    time.runPending();
    ASSERT_EQ(engine->requests().size(), before + 1);
    auto expected = InterviewerPrompt::request(
        step(Kind::hint), live->state().session(), *live->practiceSetup(), progress, committed,
        QStringLiteral("Sum a list."), QStringLiteral("def total(xs): pass"), true, true, 4096);
    expected.imageJPEG = QByteArray("jpeg:def total(xs): pass");
    EXPECT_EQ(engine->requests().last(), expected);

    // A failing image gets one retry without it, with the same text.
    engine->latestFeed().fail(AnswerEngineError::http(400, QStringLiteral("images not supported")));
    time.runPending();
    ASSERT_EQ(engine->requests().size(), before + 2);
    // Differs from the first request only in the missing image, so comparing the whole request
    // shows that the retry changed nothing else.
    auto withoutImage = expected;
    withoutImage.imageJPEG.reset();
    EXPECT_EQ(engine->requests().last(), withoutImage);
    // The retry failing too is told, and the candidate is back at the code.
    engine->latestFeed().fail(AnswerEngineError::network(QStringLiteral("down")));
    time.runPending();
    EXPECT_EQ(engine->requests().size(), before + 2);
    EXPECT_EQ(live->state().notice(),
              QStringLiteral("The interviewer could not continue: Could not reach the model server: down"));
    EXPECT_EQ(live->state().practice(), PracticeState::coding);

    // A retry that works goes on as usual.
    live->finishCoding();
    time.runPending();
    capturer->succeed(velmo::test::ScriptedScreenCapturer::screen(QStringLiteral("def total(xs): return 0")));
    time.runPending();
    ASSERT_TRUE(engine->requests().last().imageJPEG.has_value());
    // An empty response to a request with an image leads to the retry too, not only an HTTP error.
    engine->latestFeed().fail(AnswerEngineError::emptyResponse());
    time.runPending();
    ASSERT_FALSE(engine->requests().last().imageJPEG.has_value());
    interviewerSays(QStringLiteral("Why does it return zero?"));
    EXPECT_EQ(live->state().practiceProgress(), (PracticeProgress{Phase::coding, 1, 1, true}));

    // Stopping sharing during the review: the next review question does not look.
    live->stopSharingScreen();
    live->finishPracticeAnswer();
    time.runPending();
    EXPECT_EQ(capturer->captures(), 3);
    EXPECT_EQ(engine->requests().last().imageJPEG, std::nullopt);
    EXPECT_FALSE(engine->requests().last().prompt.contains(QStringLiteral("shared screen")));
    // This plan allows no cross questions, yet the model may still follow up on the code, because
    // the review does not use that limit.
    EXPECT_TRUE(asksFor(*live, engine->requests().size() - 1,
                        InterviewerStep::crossOrMoveOn(InterviewerMove::inviteQuestions())));
}

// The inputs that decide whether a screenshot goes with a coding turn, and what the request must
// then look like. An empty `screenLine` means the prompt must not mention the candidate's screen.
struct ImageCase {
    const char* name;
    bool acceptsImages;
    bool sendImage;
    bool captureFails;
    bool attached;
    QString screenLine;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

class LivePracticeScreenshot : public LivePracticeCoding, public ::testing::WithParamInterface<ImageCase> {};

// An image is attached only if the engine accepts images, the preference allows it and the capture
// succeeds. A failed capture does not stop the review: the turn is asked without the screen and
// without a notice.
TEST_P(LivePracticeScreenshot, GoesWithTheTurnAsTheEngineAndPreferenceAllow) {
    const auto& c = GetParam();
    settings.setSendScreenshotImage(c.sendImage);
    engine = std::make_shared<velmo::test::ScriptedAnswerEngine>(
        time, velmo::test::ScriptedAnswerEngine::Options{.acceptsImages = c.acceptsImages});
    auto live = startCoding(true);
    live->finishCoding();
    time.runPending();
    if (c.captureFails) {
        capturer->fail(QStringLiteral("The display went away."));
    } else {
        // Blank text stands for a screen on which nothing could be read, so the prompt has to say
        // so and the image is all the engine could see.
        capturer->succeed(velmo::test::ScriptedScreenCapturer::screen(QStringLiteral("  ")));
    }
    time.runPending();
    const auto& request = engine->requests().last();
    EXPECT_EQ(request.imageJPEG.has_value(), c.attached);
    if (c.screenLine.isEmpty()) {
        EXPECT_FALSE(request.prompt.contains(QStringLiteral("candidate's")));
    } else {
        // The full stop in the shorter line matters. With an image the sentence goes on with a
        // comma after "screen", so the text for no image cannot match by accident.
        EXPECT_TRUE(request.prompt.contains(c.screenLine)) << request.prompt.toStdString();
    }
    EXPECT_EQ(live->state().notice(), std::nullopt);
}

// The first case has everything in place, and each of the others takes away one condition.
INSTANTIATE_TEST_SUITE_P(
    Cases, LivePracticeScreenshot,
    ::testing::Values(
        ImageCase{"Attached", true, true, false, true,
                  "Nothing could be read from the candidate's screen, but a screenshot is attached."},
        ImageCase{"PreferenceOff", true, false, false, false,
                  "Nothing could be read from the candidate's screen."},
        ImageCase{"EngineWithoutImages", false, true, false, false,
                  "Nothing could be read from the candidate's screen."},
        ImageCase{"CaptureFailed", true, true, true, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivePracticeCoding, NotSharingKeepsTheCodingTurnsOffTheScreen) {
    auto live = startCoding(false);
    EXPECT_FALSE(live->state().isSharingScreenWithInterviewer());
    live->requestPracticeHint();
    time.runPending();
    interviewerSays(QStringLiteral("Start small."));
    live->finishCoding();
    time.runPending();
    EXPECT_TRUE(asksFor(*live, engine->requests().size() - 1, step(Kind::reviewCode)));
    EXPECT_EQ(capturer->captures(), 0);
}

// Sharing counts only once a capture has succeeded. Until then the session keeps waiting and the
// problem is not asked for, so the requests stay at two: the opening and the request for the
// screen. A failure is told and leaves the control open for another try.
TEST_F(LivePractice, AShareThatCannotCaptureKeepsWaitingForTheScreen) {
    auto live = startPractice(setup(1, 0, true));
    interviewerSays(QStringLiteral("Introduce yourself, please."));
    live->finishPracticeAnswer();
    time.runPending();
    interviewerSays(QStringLiteral("Please share your screen."));
    ASSERT_EQ(live->state().practice(), PracticeState::waitingForScreen);

    live->sharePracticeScreen();
    EXPECT_EQ(live->state().practice(), PracticeState::waitingForScreen);
    capturer->fail(QStringLiteral("Screen recording is not allowed."));
    time.runPending();
    EXPECT_EQ(live->state().notice(),
              QStringLiteral("Your screen could not be shared: Screen recording is not allowed."));
    EXPECT_EQ(live->state().practice(), PracticeState::waitingForScreen);
    EXPECT_FALSE(live->state().isSharingScreenWithInterviewer());
    EXPECT_EQ(engine->requests().size(), 2);

    // Trying again works.
    live->sharePracticeScreen();
    capturer->succeed(velmo::test::ScriptedScreenCapturer::screen(QString()));
    time.runPending();
    EXPECT_TRUE(live->state().isSharingScreenWithInterviewer());
    EXPECT_TRUE(asksFor(*live, 2, step(Kind::presentProblem), true));

    // Without a capturer there is nothing to wait for, so the notice is there as soon as the
    // control returns.
    auto blind = startPractice(setup(1, 0, true), {.voice = true, .capturer = false});
    interviewerSays(QStringLiteral("Introduce yourself, please."));
    blind->finishPracticeAnswer();
    time.runPending();
    interviewerSays(QStringLiteral("Please share your screen."));
    blind->sharePracticeScreen();
    EXPECT_EQ(blind->state().notice(), QStringLiteral("Screen capture is not available"));
    EXPECT_EQ(blind->state().practice(), PracticeState::waitingForScreen);
}

// `startAtOnce = false` holds the recognizer back until `completeStart`. Before that, neither the
// callback nor the opening request may happen, even though the loop has run.
TEST_F(LivePractice, TheOpeningWaitsForTheMicrophone) {
    backend->startAtOnce = false;
    auto live = makePractice(makeSession());
    // Shows that the callback really ran; the checks inside it would otherwise be skipped without
    // a failure.
    bool started = false;
    live->start(true, setup(), [&] {
        started = true;
        EXPECT_EQ(live->state().microphone(), AudioSourceState::on());
        EXPECT_EQ(live->state().practice(), PracticeState::thinking);
    });
    time.runPending();
    EXPECT_FALSE(started);
    EXPECT_TRUE(engine->requests().isEmpty());
    ASSERT_EQ(backend->recognizers.size(), 1u);
    backend->recognizers.front()->completeStart({});
    time.runPending();
    EXPECT_TRUE(started);
    ASSERT_EQ(engine->requests().size(), 1);
    EXPECT_TRUE(asksFor(*live, 0, step(Kind::opening)));
}

// The order is the point: the session is ended first and the microphone reports its start
// afterwards. That late report must not bring the opening request, and the end must still be
// reported.
TEST_F(LivePractice, ASessionEndedWhileTheMicrophoneStartsNeverOpens) {
    backend->startAtOnce = false;
    auto live = makePractice(makeSession());
    live->start(true, setup());
    time.runPending();
    bool ended = false;
    live->end([&] { ended = true; });
    ASSERT_EQ(backend->recognizers.size(), 1u);
    backend->recognizers.front()->completeStart({});
    time.advance(1);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(engine->requests().isEmpty());
}

TEST_F(LivePractice, EndingStopsTheTurnAndTheVoice) {
    auto live = startPractice(setup());
    interviewerSays(QStringLiteral("Tell me about yourself."));
    live->finishPracticeAnswer();
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 2);
    bool ended = false;
    live->end([&] { ended = true; });
    time.runPending();
    ASSERT_TRUE(ended);
    // The cut-off reply reaches nobody.
    engine->latestFeed().send(QStringLiteral("Why queues?"));
    engine->latestFeed().finish();
    time.advance(10);
    EXPECT_EQ(interviewerLines(*live).size(), 1u);
    EXPECT_EQ(voice->lines().size(), 1);
    EXPECT_GE(voice->stops(), 1);
}

// Destroys the session without `end`, so the destructor has to stop the voice. The last
// `runPending` then runs whatever was still queued, with the session already gone.
TEST_F(LivePractice, ALineCutOffWhileSpokenIsSilenced) {
    auto live = startPractice(setup());
    engine->reply({QStringLiteral("Tell me about yourself.")});
    time.runPending();
    ASSERT_TRUE(voice->isSpeaking());
    live.reset();
    EXPECT_EQ(voice->stops(), 1);
    time.runPending();
}

// With T as the time at the start, the line begins at T + 5 and is over at T + 8. For offset 0 the
// earlier remark ends at T + 5, where the line also ends until it has been spoken, so the mark
// covers it and moves to T + 8. For offset -1 the mark is at T + 4, before the line, and must stay
// there.
TEST_F(LivePractice, AMarkThatCoveredALineMovesWithItsEnd) {
    for (const double offset : {0.0, -1.0}) {
        SCOPED_TRACE(offset);
        // An earlier run of the session left a remark of the other side ending at `heard`.
        auto session = makeSession(QStringLiteral("resumed-%1").arg(offset));
        const double heard = time.now() + 5 + offset;
        ASSERT_TRUE(database->saveSession(session));
        ASSERT_TRUE(database->saveSegment({QStringLiteral("earlier-%1").arg(offset), session.id,
                                           Speaker::them, "Hello?", heard - 1, heard}));
        auto live = makePractice(session);
        ASSERT_EQ(live->answeredThrough(), heard);
        // Starts without the microphone, as only the interviewer's line matters here. The 5
        // seconds that follow send the opening request and bring the clock to the moment that
        // `heard` was measured from.
        live->start(false, setup());
        time.advance(5);
        engine->reply({QStringLiteral("Tell me about yourself.")});
        time.runPending();
        time.advance(3);
        voice->finishLine();
        time.runPending();
        const double lineEnd = time.now();
        const auto expected = offset == 0 ? lineEnd : heard;
        EXPECT_EQ(live->answeredThrough(), expected);
        EXPECT_EQ(live->dismissedThrough(), expected);
        // Ends the session before the next offset starts another one on the same engine, voice and
        // database. The offset in the identifiers keeps the stored records of the two rounds
        // apart.
        live->end();
        time.runPending();
    }
}

} // namespace
