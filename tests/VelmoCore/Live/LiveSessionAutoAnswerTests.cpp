/*
 * Drives a live session in virtual time and checks how it answers the other side's remarks
 * unasked. A test says remarks, advances the clock past the pause the session waits for, plays the
 * model through the scripted engine's feed, then reads state and store. Clear questions get a
 * visible answer at once, small talk is dismissed without the engine, and other statements go to
 * the model, whose reply decides. The marks answeredThrough and dismissedThrough keep settled
 * remarks out of later checks. Feed calls take effect through the scheduler, so runPending comes
 * before the expectations on them.
 */
#include "LiveAnswersFixture.h"

using namespace velmo::core;
using velmo::test::LiveAnswersFixture;

namespace {

// Recognised as a question without the model's help, so its answer is shown as soon as the wait is
// over.
const QString question = QStringLiteral("How would you scale the payment service?");
// Not a question by the detector's rules: the model is asked to confirm first.
const QString statement = QStringLiteral("We run everything on Kafka here.");

// Switches the preference on before a test makes its session. Tests that need it off change it
// back first.
class LiveSessionAutoAnswer : public LiveAnswersFixture {
protected:
    LiveSessionAutoAnswer() { settings.setAutoAnswer(true); }

    // Makes a session whose status changes are recorded. The connection is made after
    // construction, so the status the session starts with is not in the list. The lambda holds the
    // fixture, which outlives the session because tests keep the session in a local variable.
    std::unique_ptr<LiveSession> makeWatched() {
        auto live = makeAnswering();
        QObject::connect(&live->state(), &LiveState::autoAnswerChanged,
                         [this](AutoAnswerStatus status) { statuses.append(name(status)); });
        return live;
    }

    // Names of the statuses in the order they were announced, so a test can check the whole path
    // and not just the last status.
    QStringList statuses;
};

// Five seconds is far beyond the wait of about 0.9 s, so a check that had been scheduled would
// have shown itself by asking the engine for its availability.
TEST_F(LiveSessionAutoAnswer, WithThePreferenceOffRemarksChangeNothing) {
    settings.setAutoAnswer(false);
    auto live = makeAnswering();
    say(*live, question, 2);
    time.advance(5);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::off);
    EXPECT_TRUE(engine->requests().isEmpty());
    EXPECT_EQ(engine->availabilityChecks(), 0);
}

// Pins the wait from both sides: nothing happens 0.85 s after the last remark, and the check has
// run by 0.95 s. Other tests advance 0.9 s for the same reason.
TEST_F(LiveSessionAutoAnswer, ChecksOnlyOnceTheOtherSideHasPaused) {
    auto live = makeWatched();
    say(*live, question, 2);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::checking);
    time.advance(0.8);
    // Their next words restart the wait.
    saying(*live, QStringLiteral("and what"), 3);
    time.advance(0.8);
    EXPECT_EQ(engine->availabilityChecks(), 0);
    // The check finds them still talking and looks again every 1.5 s.
    time.advance(0.2);
    // The unfinished words came at 0.8 s, so the first look falls at about 1.7 s and the next at
    // about 3.2 s. The clock now stands at 4.3 s, before a third look at about 4.7 s, which is why
    // the 1.5 s delay has been scheduled exactly twice.
    time.advance(2.5);
    EXPECT_EQ(engine->availabilityChecks(), 0);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::checking);
    EXPECT_EQ(std::count(time.scheduledDelays().begin(), time.scheduledDelays().end(), 1.5), 2);

    // A finished remark starts a fresh wait in place of the pending look. That look was due about
    // 0.4 s from now, yet nothing has been asked after 0.85 s.
    say(*live, QStringLiteral("And what would you cache?"), 4);
    time.advance(0.85);
    EXPECT_EQ(engine->availabilityChecks(), 0);
    time.advance(0.1);
    EXPECT_EQ(engine->availabilityChecks(), 1);
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 1);
    // Both finished remarks go to the model, joined by a space. The unfinished "and what" is left
    // out.
    EXPECT_EQ(remarksOf(engine->requests().at(0)), question + QStringLiteral(" And what would you cache?"));
    // "checking" appears once although the wait was restarted several times, because the status
    // did not change in between.
    EXPECT_EQ(statuses, (QStringList{"checking", "questionDetected", "generating"}));
}

// Follows one answer from the empty message to the stored one. The message is there before
// runPending lets the engine reply, so the user sees at once that an answer is coming.
TEST_F(LiveSessionAutoAnswer, AQuestionIsShownAtOnceAndStoredWhenComplete) {
    auto live = makeWatched();
    // Hidden on purpose: showing the automatic answer has to bring the panel back.
    live->setHidden(true);
    say(*live, question, 2);
    time.advance(0.9);
    ASSERT_EQ(live->state().messages().size(), 1);
    const auto shown = live->state().messages().at(0);
    EXPECT_EQ(shown.kind, AIMessageKind::answer);
    EXPECT_EQ(shown.status, AIMessageStatus::streaming);
    EXPECT_EQ(shown.question, question);
    EXPECT_EQ(shown.engineName, QStringLiteral("Scripted engine"));
    EXPECT_TRUE(shown.content.isEmpty());
    EXPECT_FALSE(live->state().isHidden());
    EXPECT_TRUE(live->state().isGenerating());
    // The remark counts as answered from the moment the answer is shown, not from its completion.
    // Remark times are offsets in seconds from the session's start.
    EXPECT_EQ(live->answeredThrough(), started + 2);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::generating);

    time.runPending();
    engine->latestFeed().send(QStringLiteral("Shard by "));
    engine->latestFeed().send(QStringLiteral("merchant."));
    time.runPending();
    EXPECT_EQ(live->state().messages().at(0).content, QStringLiteral("Shard by merchant."));
    // Streamed text lives in the state alone; the store gets the message once the feed has
    // finished.
    EXPECT_EQ(storedMessageCount(), 0u);
    engine->latestFeed().finish();
    time.runPending();
    EXPECT_EQ(live->state().messages().at(0).status, AIMessageStatus::complete);
    EXPECT_EQ(storedMessage(shown.id)->content, QStringLiteral("Shard by merchant."));
    EXPECT_FALSE(live->state().isGenerating());
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);

    // Answered remarks are not answered again.
    say(*live, QStringLiteral("Okay."), 8);
    time.advance(5);
    EXPECT_EQ(engine->requests().size(), 1);
}

// The limit is inclusive. Counted back from the newest remark at 62 s, the one at 17 s is exactly
// 45 s old and is sent, while the one at 16 s is 46 s old and is dropped.
TEST_F(LiveSessionAutoAnswer, OnlyRemarksWithinFortyFiveSecondsOfTheNewestCount) {
    auto live = makeAnswering();
    say(*live, QStringLiteral("What is a monad?"), 16);
    say(*live, QStringLiteral("What is a functor?"), 17);
    say(*live, QStringLiteral("What is a lens?"), 62);
    time.advance(1);
    ASSERT_EQ(engine->requests().size(), 1);
    EXPECT_EQ(remarksOf(engine->requests().at(0)), QStringLiteral("What is a functor? What is a lens?"));
    EXPECT_EQ(live->answeredThrough(), started + 62);
}

// Seven remarks are said at 11 to 17 s, all well within the 45 s limit, so only the count can drop
// one. The oldest, "What is step 1?", is the one left out.
TEST_F(LiveSessionAutoAnswer, OnlyTheLastSixRemarksCount) {
    auto live = makeAnswering();
    QStringList said;
    for (int i = 1; i <= 7; ++i) {
        said.append(QStringLiteral("What is step %1?").arg(i));
        say(*live, said.last(), 10 + i);
    }
    time.advance(1);
    ASSERT_EQ(engine->requests().size(), 1);
    EXPECT_EQ(remarksOf(engine->requests().at(0)), said.mid(1).join(QLatin1Char(' ')));
}

// "Can you hear me?" has the form of a question but is about the call itself, so it is dismissed
// like the thanks. No availability check takes place, which shows that the decision was made
// without the engine.
TEST_F(LiveSessionAutoAnswer, SmallTalkAndCallLogisticsAreDismissed) {
    auto live = makeWatched();
    say(*live, QStringLiteral("Thank you."), 2);
    say(*live, QStringLiteral("Can you hear me?"), 3);
    time.advance(0.9);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::noQuestion);
    EXPECT_EQ(label(live->state().autoAnswer()), QStringLiteral("No question"));
    EXPECT_EQ(live->dismissedThrough(), started + 3);
    EXPECT_EQ(live->answeredThrough(), std::nullopt);
    // The "No question" display lasts three seconds: it still stands 2.9 s later and is gone after
    // another 0.2 s.
    time.advance(2.9);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::noQuestion);
    time.advance(0.2);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    EXPECT_EQ(engine->availabilityChecks(), 0);

    // The dismissed remarks are not considered again.
    say(*live, question, 6);
    time.advance(1);
    ASSERT_EQ(engine->requests().size(), 1);
    EXPECT_EQ(remarksOf(engine->requests().at(0)), question);
}

// Guards against a leftover timer. The display began at about 0.9 s and would end at about 3.9 s,
// while the new question's check runs at about 2.8 s. By 4.4 s both moments have passed, and a
// display timer still in force would have turned the status to waiting.
TEST_F(LiveSessionAutoAnswer, ANewRemarkEndsTheNoQuestionDisplay) {
    auto live = makeAnswering();
    say(*live, QStringLiteral("Sorry, you are on mute."), 2);
    time.advance(0.9);
    ASSERT_EQ(live->state().autoAnswer(), AutoAnswerStatus::noQuestion);
    time.advance(1);
    say(*live, question, 5);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::checking);
    // The rest of the display does not settle the check.
    time.advance(2.5);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::generating);
}

// The toggle writes the preference as well as the status. When the display's three seconds run out
// afterwards, they must not turn off back into waiting.
TEST_F(LiveSessionAutoAnswer, SwitchingOffDuringTheNoQuestionDisplayShowsOffAtOnce) {
    auto live = makeAnswering();
    say(*live, QStringLiteral("Hello."), 2);
    time.advance(0.9);
    ASSERT_EQ(live->state().autoAnswer(), AutoAnswerStatus::noQuestion);
    live->toggleAutoAnswer();
    EXPECT_FALSE(settings.autoAnswer());
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::off);
    time.advance(5);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::off);
    // Said while switched off and still unanswered when the feature comes back on. It takes a new
    // remark to start a check, so this one stays without a request.
    say(*live, question, 8);
    time.advance(5);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::off);
    EXPECT_TRUE(engine->requests().isEmpty());

    live->toggleAutoAnswer();
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    // Switching on starts no check by itself.
    time.advance(5);
    EXPECT_TRUE(engine->requests().isEmpty());
}

// One model reply to a statement and the verdict it should lead to.
struct ConfirmingCase {
    const char* name;
    // The reply as it streams in, cut so that the marker or the answer may be spread over several
    // pieces.
    QStringList pieces;
    // Whether the stream finishes after the pieces. If not, the verdict has to come from the text
    // received so far.
    bool ends;
    // The text shown, none when the reply is taken for "no question".
    std::optional<QString> shown;
};

// Makes GoogleTest name the case in a failure message instead of dumping the struct's bytes.
void PrintTo(const ConfirmingCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveSessionConfirming : public LiveSessionAutoAnswer,
                              public ::testing::WithParamInterface<ConfirmingCase> {};

// Runs the same statement through both outcomes. A reply that amounts to the marker dismisses the
// remark and leaves no message; any other text becomes a visible answer that includes the letters
// received before the decision.
TEST_P(LiveSessionConfirming, TheModelDecidesWhetherARemarkAsksSomething) {
    const auto& c = GetParam();
    auto live = makeWatched();
    say(*live, statement, 2);
    time.advance(0.9);
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 1);
    // The instruction at the end of the prompt is what lets the model say that nothing was asked.
    EXPECT_TRUE(engine->requests().at(0).prompt.endsWith(PromptBuilder::noQuestionInstruction()));
    // Nothing is shown while the model decides.
    EXPECT_TRUE(live->state().messages().isEmpty());
    EXPECT_TRUE(live->state().isGenerating());
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::checking);

    for (const auto& piece : c.pieces) {
        engine->latestFeed().send(piece);
    }
    if (c.ends) {
        engine->latestFeed().finish();
    }
    time.runPending();
    EXPECT_FALSE(live->state().notice().has_value());
    if (c.shown) {
        ASSERT_EQ(live->state().messages().size(), 1);
        EXPECT_EQ(live->state().messages().at(0).content, *c.shown);
        EXPECT_EQ(live->answeredThrough(), started + 2);
        EXPECT_EQ(live->dismissedThrough(), std::nullopt);
        // "questionDetected" is missing here, unlike for a clear question, because the status goes
        // straight from checking to generating once the reply turns out to be an answer.
        EXPECT_EQ(statuses, (QStringList{"checking", "generating"}));
        // These cases leave the stream open, so the answer is completed here, after its first text
        // has been checked.
        engine->latestFeed().finish();
        time.runPending();
        EXPECT_EQ(live->state().messages().at(0).status, AIMessageStatus::complete);
        EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    } else {
        EXPECT_TRUE(live->state().messages().isEmpty());
        EXPECT_FALSE(live->state().isGenerating());
        EXPECT_EQ(live->dismissedThrough(), started + 2);
        // Exactly one of the two marks moves: a dismissed remark is not also counted as answered.
        EXPECT_EQ(live->answeredThrough(), std::nullopt);
        EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::noQuestion);
        // The rest of the reply is not read.
        EXPECT_TRUE(engine->latestFeed().isCancelled() || c.ends);
        time.advance(3);
        EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    }
    EXPECT_EQ(storedMessageCount(), c.shown ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LiveSessionConfirming,
    ::testing::Values(ConfirmingCase{"marker", {"NO", "_QUES", "TION"}, false, std::nullopt},
                      ConfirmingCase{"lowerCaseWithStop", {"no_question."}, false, std::nullopt},
                      ConfirmingCase{"behindDecoration", {"**\"No question", "**"}, false, std::nullopt},
                      ConfirmingCase{"endsUndecided", {"no-ques"}, true, std::nullopt},
                      ConfirmingCase{"emptyReply", {}, true, std::nullopt},
                      ConfirmingCase{"answer",
                                     {"Kafka", " keeps order per partition."},
                                     false,
                                     QStringLiteral("Kafka keeps order per partition.")},
                      ConfirmingCase{"answerAfterMarkerLetters",
                                     {"No", "w I would say"},
                                     false,
                                     QStringLiteral("Now I would say")}),
    [](const auto& info) { return std::string(info.param.name); });

// One way an attempt can fail before its answer is visible.
struct FailureCase {
    const char* name;
    // True lets the request go out and then fails its stream; false makes the availability check
    // refuse, so no request is made.
    bool available;
    // The full text, with the prefix that tells the user the failure came from the automatic
    // answer and not from a request of their own.
    QString notice;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveSessionAutoAnswerFailure : public LiveSessionAutoAnswer,
                                     public ::testing::WithParamInterface<FailureCase> {};

// There is no message that could carry the error yet, so it goes into a notice. Neither failure
// may use up the remark.
TEST_P(LiveSessionAutoAnswerFailure, AFailureBeforeShowingIsToldAndKeepsTheRemarksOpen) {
    const auto& c = GetParam();
    if (!c.available) {
        engine->setAvailability(EngineAvailability::unavailable(QStringLiteral("The model is asleep.")));
    }
    auto live = makeAnswering();
    say(*live, statement, 2);
    time.advance(0.9);
    time.runPending();
    if (c.available) {
        ASSERT_EQ(engine->requests().size(), 1);
        engine->latestFeed().fail(AnswerEngineError::http(500, QStringLiteral("overloaded")));
        time.runPending();
    } else {
        EXPECT_TRUE(engine->requests().isEmpty());
    }
    EXPECT_EQ(live->state().notice(), c.notice);
    EXPECT_TRUE(live->state().messages().isEmpty());
    EXPECT_FALSE(live->state().isGenerating());
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::noQuestion);
    // The status shows "No question" for its three seconds, but the dismissed mark stays unset.
    // That difference is what lets the next check pick the remark up again.
    EXPECT_EQ(live->dismissedThrough(), std::nullopt);
    time.advance(3);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);

    // The next check tries the same remarks again, and asks for availability again.
    engine->setAvailability(EngineAvailability::ready());
    say(*live, question, 8);
    time.advance(0.9);
    time.runPending();
    // The first check belongs to the failed attempt. A failure voids what was known about the
    // engine, so the second attempt asks again.
    EXPECT_EQ(engine->availabilityChecks(), 2);
    EXPECT_EQ(remarksOf(engine->requests().last()), statement + QLatin1Char(' ') + question);
}

// The two cases fail at different stages: one after the request was sent, the other before it
// could be.
INSTANTIATE_TEST_SUITE_P(
    Failures, LiveSessionAutoAnswerFailure,
    ::testing::Values(
        FailureCase{"streamFails", true,
                    QStringLiteral("Auto Answer: The model server returned HTTP 500: overloaded")},
        FailureCase{"engineUnavailable", false, QStringLiteral("Auto Answer: The model is asleep.")}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the answer is visible, the error belongs to its message and no notice appears. The remark
// stays answered, so it is not retried.
TEST_F(LiveSessionAutoAnswer, AFailureAfterShowingKeepsTheErrorInTheAnswer) {
    auto live = makeAnswering();
    say(*live, question, 2);
    time.advance(0.9);
    time.runPending();
    engine->latestFeed().send(QStringLiteral("Start"));
    // Queued behind the text, so "Start" reaches the message before the failure closes it.
    engine->latestFeed().fail(AnswerEngineError::network(QStringLiteral("connection reset")));
    time.runPending();
    ASSERT_EQ(live->state().messages().size(), 1);
    const auto& failed = live->state().messages().at(0);
    EXPECT_EQ(failed.status, AIMessageStatus::failed);
    EXPECT_EQ(failed.errorText, QStringLiteral("Could not reach the model server: connection reset"));
    EXPECT_FALSE(live->state().notice().has_value());
    EXPECT_EQ(live->answeredThrough(), started + 2);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    // Its text is kept with the error, in the store too.
    EXPECT_EQ(failed.content, QStringLiteral("Start"));
    EXPECT_EQ(storedMessage(failed.id), failed);
}

// The new remark waits for its turn: the status stays at generating, and the end of the answer
// puts it back to checking with the usual pause. The second request holds the new remark alone,
// since the first one was covered when its answer was shown.
TEST_F(LiveSessionAutoAnswer, ARemarkDuringAnAnswerIsCheckedOnceItEnds) {
    auto live = makeAnswering();
    say(*live, question, 2);
    time.advance(0.9);
    time.runPending();
    engine->latestFeed().send(QStringLiteral("Shard it."));
    say(*live, QStringLiteral("What about reads?"), 6);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::generating);
    time.advance(2);
    // The answer streaming is not interrupted.
    EXPECT_EQ(engine->requests().size(), 1);
    EXPECT_FALSE(engine->latestFeed().isCancelled());
    EXPECT_EQ(live->state().messages().at(0).content, QStringLiteral("Shard it."));

    engine->latestFeed().finish();
    time.runPending();
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::checking);
    time.advance(0.9);
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 2);
    EXPECT_EQ(remarksOf(engine->requests().at(1)), QStringLiteral("What about reads?"));
}

// The dismissal covers what the model was asked about and nothing later. The mark stops at 2 s, so
// the question from 5 s is still open and goes out in a request of its own.
TEST_F(LiveSessionAutoAnswer, ARemarkDuringAConfirmingAttemptIsCheckedAfterItsVerdict) {
    auto live = makeAnswering();
    say(*live, statement, 2);
    time.advance(0.9);
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 1);
    say(*live, question, 5);
    // The verdict comes before the new remark's wait is over.
    engine->latestFeed().send(QStringLiteral("NO_QUESTION"));
    time.runPending();
    EXPECT_EQ(live->dismissedThrough(), started + 2);
    time.advance(1);
    ASSERT_EQ(engine->requests().size(), 2);
    EXPECT_EQ(remarksOf(engine->requests().at(1)), question);
}

// An automatic answer moves the panel only if the reader is at the newest answer. Here the reader
// has gone back to the first of two, so the third is just flagged as unseen.
TEST_F(LiveSessionAutoAnswer, AnAnswerArrivingWhileAnOlderIsReadLeavesThePanelThere) {
    auto live = makeAnswering();
    live->requestAnswer();
    time.runPending();
    engine->reply({QStringLiteral("First")});
    time.runPending();
    live->requestAnswer();
    time.runPending();
    engine->reply({QStringLiteral("Second")});
    time.runPending();
    live->showPreviousAnswer();
    ASSERT_EQ(live->state().currentIndex(), 0);

    say(*live, question, 2);
    time.advance(0.9);
    ASSERT_EQ(live->state().messages().size(), 3);
    EXPECT_EQ(live->state().currentIndex(), 0);
    EXPECT_TRUE(live->state().hasUnseenAnswer());
    // Two steps lead from index 0 to index 2, the new answer; reaching it clears the flag.
    live->showNextAnswer();
    live->showNextAnswer();
    EXPECT_FALSE(live->state().hasUnseenAnswer());

    // A request of the user always moves to its answer.
    live->setCurrentIndex(0);
    live->requestAnswer();
    // Compared with the size as it is now, because the request removes the automatic answer, which
    // is still empty, and adds its own message.
    EXPECT_EQ(live->state().currentIndex(), live->state().messages().size() - 1);
}

// Nothing is visible yet, so there is nothing to keep and the attempt is cancelled. The panel is
// hidden beforehand to show that late text does not bring it back either.
TEST_F(LiveSessionAutoAnswer, SwitchingOffStopsAConfirmingAttempt) {
    auto live = makeAnswering();
    live->setHidden(true);
    say(*live, statement, 2);
    time.advance(0.9);
    time.runPending();
    ASSERT_TRUE(live->state().isGenerating());
    live->toggleAutoAnswer();
    EXPECT_TRUE(engine->latestFeed().isCancelled());
    EXPECT_FALSE(live->state().isGenerating());
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::off);

    // What the model still says never appears.
    engine->latestFeed().send(QStringLiteral("Kafka keeps order per partition."));
    engine->latestFeed().finish();
    time.advance(5);
    EXPECT_TRUE(live->state().messages().isEmpty());
    EXPECT_TRUE(live->state().isHidden());
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::off);
}

// Unlike a confirming attempt, an answer the user can already see is left to complete. Its end
// then leaves the status at off and does not set it to waiting.
TEST_F(LiveSessionAutoAnswer, SwitchingOffLetsAShownAnswerFinish) {
    auto live = makeAnswering();
    say(*live, question, 2);
    time.advance(0.9);
    time.runPending();
    live->toggleAutoAnswer();
    EXPECT_FALSE(engine->latestFeed().isCancelled());
    engine->reply({QStringLiteral("Shard it.")});
    time.runPending();
    EXPECT_EQ(live->state().messages().at(0).status, AIMessageStatus::complete);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::off);
}

// The session ends while the wait is still running, so the scheduled check must find it ended and
// not ask the engine.
TEST_F(LiveSessionAutoAnswer, ACheckAfterTheEndStartsNothing) {
    auto live = makeAnswering();
    say(*live, question, 2);
    live->end();
    time.advance(5);
    EXPECT_EQ(engine->availabilityChecks(), 0);
    EXPECT_TRUE(live->state().messages().isEmpty());
}

} // namespace
