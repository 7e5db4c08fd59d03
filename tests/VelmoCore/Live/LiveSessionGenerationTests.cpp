/*
 * Checks the life of an answer the user asks for: the request, the streamed text, the end, and
 * what is then kept. A request adds an empty message at once; the engine's availability, the
 * pieces and the end follow as the scheduler runs. One generation runs at a time, so a new
 * request, a cancel or the end of the session closes the current one. Its text decides whether the
 * message is kept, and results that arrive late are ignored. Answers about the screen put a
 * capture before the request.
 */
#include "LiveAnswersFixture.h"

using namespace velmo::core;
using velmo::test::LiveAnswersFixture;
using velmo::test::ScriptedAnswerEngine;
using velmo::test::ScriptedScreenCapturer;

namespace {

using LiveSessionGeneration = LiveAnswersFixture;

// The message exists before the scheduler has run, with its question taken from the latest remark
// and the remark already marked as answered.
TEST_F(LiveSessionGeneration, AnAnswerStreamsIntoItsMessageAndIsStoredWhenComplete) {
    auto live = makeAnswering();
    say(*live, QStringLiteral("Why did you leave your last job?"), 2);
    live->requestAnswer();
    ASSERT_EQ(live->state().messages().size(), 1);
    EXPECT_EQ(live->state().messages().at(0).question, QStringLiteral("Why did you leave your last job?"));
    EXPECT_EQ(live->state().messages().at(0).createdAt, time.now());
    EXPECT_EQ(live->answeredThrough(), started + 2);
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 1);
    EXPECT_TRUE(engine->requests().at(0).prompt.contains(
        QStringLiteral("The latest thing they said: \"Why did you leave your last job?\"")));

    QStringList seen;
    QObject::connect(&live->state(), &LiveState::messagesChanged,
                     [&](const QList<AIMessage>& messages) { seen.append(messages.at(0).content); });
    engine->latestFeed().send(QStringLiteral("I wanted "));
    engine->latestFeed().send(QStringLiteral("to grow."));
    engine->latestFeed().finish();
    time.runPending();
    // Three changes for two pieces: the last one repeats the text because only the status changes
    // when the feed finishes.
    EXPECT_EQ(seen, (QStringList{"I wanted ", "I wanted to grow.", "I wanted to grow."}));
    const auto& done = live->state().messages().at(0);
    EXPECT_EQ(done.status, AIMessageStatus::complete);
    EXPECT_EQ(storedMessage(done.id), done);
    EXPECT_FALSE(live->state().isGenerating());
}

// A successful check is remembered, so two requests need one check. The failure of the second
// makes the third ask again, and as the engine is then unavailable, the number of requests stays
// at two.
TEST_F(LiveSessionGeneration, AvailabilityIsAskedBeforeTheFirstRequestAndAfterAFailure) {
    auto live = makeAnswering();
    live->requestAnswer();
    time.runPending();
    engine->reply({QStringLiteral("One")});
    time.runPending();
    live->requestAnswer();
    time.runPending();
    EXPECT_EQ(engine->availabilityChecks(), 1);
    EXPECT_EQ(engine->requests().size(), 2);
    engine->latestFeed().fail(AnswerEngineError::network(QStringLiteral("timed out")));
    time.runPending();
    EXPECT_EQ(live->state().messages().at(1).status, AIMessageStatus::failed);
    EXPECT_EQ(live->state().messages().at(1).errorText,
              QStringLiteral("Could not reach the model server: timed out"));
    // The failed message stays in the list, but not in the store.
    EXPECT_EQ(storedMessageCount(), 1u);

    engine->setAvailability(EngineAvailability::unavailable(QStringLiteral("The server is down.")));
    live->requestAnswer();
    time.runPending();
    EXPECT_EQ(engine->availabilityChecks(), 2);
    EXPECT_EQ(engine->requests().size(), 2);
    EXPECT_EQ(live->state().messages().last().status, AIMessageStatus::failed);
    EXPECT_EQ(live->state().messages().last().errorText, QStringLiteral("The server is down."));
    EXPECT_FALSE(live->state().isGenerating());
    // A manual request's failure is shown in its answer, not as a notice.
    EXPECT_FALSE(live->state().notice().has_value());
}

// A stream that ends normally but without text is treated as a failure, so no blank answer is
// shown as complete or stored.
TEST_F(LiveSessionGeneration, AnEmptyReplyFails) {
    auto live = makeAnswering();
    live->requestAnswer();
    time.runPending();
    engine->reply({});
    time.runPending();
    const auto& failed = live->state().messages().at(0);
    EXPECT_EQ(failed.status, AIMessageStatus::failed);
    EXPECT_EQ(failed.errorText, QStringLiteral("The model returned an empty answer."));
    EXPECT_EQ(storedMessageCount(), 0u);
}

// What an answer had received when it was interrupted, and what becomes of it.
struct InterruptionCase {
    const char* name;
    QStringList pieces;
    // An answer with some text is closed as complete and stored; one without text is removed.
    bool kept;
};

void PrintTo(const InterruptionCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveSessionInterruption : public LiveAnswersFixture,
                                public ::testing::WithParamInterface<InterruptionCase> {
protected:
    // Starts an answer that has received the case's pieces.
    std::unique_ptr<LiveSession> makeInterrupted() {
        auto live = makeAnswering();
        live->requestAnswer();
        time.runPending();
        for (const auto& piece : GetParam().pieces) {
            engine->latestFeed().send(piece);
        }
        time.runPending();
        // Remembered now, because the message may be gone once the answer has been closed.
        first = live->state().messages().at(0).id;
        return live;
    }

    // Checks the interrupted answer in list and store; othersAfter is the number of messages added
    // since. After asking again it is 1, so the list holds two messages if the text was kept and
    // one if not. A failed ASSERT here leaves this helper only, and the calling test carries on.
    void expectClosed(const LiveSession& live, qsizetype othersAfter) {
        const auto& c = GetParam();
        const auto& messages = live.state().messages();
        ASSERT_EQ(messages.size(), (c.kept ? 1 : 0) + othersAfter);
        if (c.kept) {
            EXPECT_EQ(messages.at(0).id, first);
            EXPECT_EQ(messages.at(0).status, AIMessageStatus::complete);
            // The partial text is stored as it stands, so the two pieces read "Half an answer".
            EXPECT_EQ(storedMessage(first)->content, c.pieces.join(QString()));
        } else {
            EXPECT_FALSE(storedMessage(first).has_value());
        }
    }

    QString first;
};

// The old feed is cancelled and its message settled within the call, before the scheduler runs
// again. The new answer comes last and is the one shown.
TEST_P(LiveSessionInterruption, AskingAgainClosesTheRunningAnswer) {
    auto live = makeInterrupted();
    live->requestAnswer();
    EXPECT_TRUE(engine->feed(0).isCancelled());
    expectClosed(*live, 1);
    EXPECT_EQ(live->state().currentIndex(), live->state().messages().size() - 1);
    EXPECT_EQ(live->state().messages().last().status, AIMessageStatus::streaming);
    EXPECT_TRUE(live->state().isGenerating());
}

TEST_P(LiveSessionInterruption, CancellingClosesTheRunningAnswer) {
    auto live = makeInterrupted();
    live->cancelGeneration();
    EXPECT_TRUE(engine->feed(0).isCancelled());
    expectClosed(*live, 0);
    // Holds in both cases: index 0 is the kept answer, or the resting value of an empty list.
    EXPECT_EQ(live->state().currentIndex(), 0);
    EXPECT_FALSE(live->state().isGenerating());
}

// Ending the session counts as an interruption like any other, so text already received is not
// lost.
TEST_P(LiveSessionInterruption, EndingClosesTheRunningAnswer) {
    auto live = makeInterrupted();
    live->end();
    time.runPending();
    EXPECT_TRUE(engine->feed(0).isCancelled());
    expectClosed(*live, 0);
    EXPECT_FALSE(live->state().isGenerating());
}

// Here the engine itself reports the cancellation, without a call to the session. That is not
// shown as a failure; the answer is closed as if the user had cancelled it.
TEST_P(LiveSessionInterruption, AnEngineStoppedFromElsewhereClosesTheAnswer) {
    auto live = makeInterrupted();
    engine->feed(0).finishCancelled();
    time.runPending();
    expectClosed(*live, 0);
    EXPECT_FALSE(live->state().isGenerating());
    // The engine is checked again before it is used next.
    live->requestAnswer();
    time.runPending();
    EXPECT_EQ(engine->availabilityChecks(), 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, LiveSessionInterruption,
                         ::testing::Values(InterruptionCase{"withText", {"Half an", " answer"}, true},
                                           InterruptionCase{"empty", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the two moments at which a cancelled generation could still act: when its availability
// check returns, and when its pieces arrive.
TEST_F(LiveSessionGeneration, ACancelledGenerationNeverTouchesTheNextOne) {
    auto live = makeAnswering();
    // Cancelled while its engine is still being checked: its check never leads to a request.
    live->requestAnswer();
    // Both checks were started, but only the second leads to a request. Feed 0 therefore belongs
    // to the second call.
    live->requestAnswer();
    time.runPending();
    EXPECT_EQ(engine->availabilityChecks(), 2);
    ASSERT_EQ(engine->requests().size(), 1);

    // Cancelled with a piece and its end already on the way.
    engine->feed(0).send(QStringLiteral("Old"));
    // "Old" is still queued at this point, so the interrupted answer has no text and is removed.
    // That leaves one message, which must stay empty when the old pieces and their end are
    // delivered.
    live->requestAnswer();
    engine->feed(0).send(QStringLiteral(" text"));
    engine->feed(0).finish();
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 2);
    ASSERT_EQ(live->state().messages().size(), 1);
    const auto& current = live->state().messages().at(0);
    EXPECT_EQ(current.status, AIMessageStatus::streaming);
    EXPECT_TRUE(current.content.isEmpty());
    EXPECT_TRUE(live->state().isGenerating());

    engine->reply({QStringLiteral("New")});
    time.runPending();
    EXPECT_EQ(live->state().messages().at(0).content, QStringLiteral("New"));
    EXPECT_EQ(live->state().messages().at(0).status, AIMessageStatus::complete);
    EXPECT_FALSE(live->state().isGenerating());
}

// With no answer on display there is nothing to differ from, and the prompt says nothing of an
// earlier one. The second time the shown "Use a queue." is quoted in it.
TEST_F(LiveSessionGeneration, AnotherAngleSendsTheShownAnswer) {
    auto live = makeAnswering();
    live->requestAnotherAngle();
    time.runPending();
    EXPECT_FALSE(engine->requests().at(0).prompt.contains(QStringLiteral("I already have this answer")));
    engine->reply({QStringLiteral("Use a queue.")});
    time.runPending();

    say(*live, QStringLiteral("How do you handle retries?"), 4);
    live->requestAnotherAngle();
    time.runPending();
    EXPECT_TRUE(engine->requests().at(1).prompt.contains(
        QStringLiteral("I already have this answer:\nUse a queue.")));
    const auto& angle = live->state().messages().at(1);
    EXPECT_EQ(angle.kind, AIMessageKind::followUp);
    EXPECT_EQ(live->state().currentIndex(), 1);
    // Asking for another angle covers the remarks heard so far, just as a plain request does.
    EXPECT_EQ(live->answeredThrough(), started + 4);
}

// The statement has started a confirming attempt when the user asks. The manual request takes its
// place, so the automatic status goes back to waiting and the only message is the user's.
TEST_F(LiveSessionGeneration, AManualRequestSettlesTheAutomaticStatus) {
    settings.setAutoAnswer(true);
    auto live = makeAnswering();
    say(*live, QStringLiteral("We run everything on Kafka here."), 2);
    time.advance(0.9);
    ASSERT_EQ(live->state().autoAnswer(), AutoAnswerStatus::checking);
    live->requestAnswer();
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    EXPECT_EQ(live->state().messages().size(), 1);
    EXPECT_EQ(live->state().messages().at(0).kind, AIMessageKind::answer);
}

// One answer is complete and stored, the other still streaming. Clearing has to stop the second as
// well, or its later text would have no message to go to.
TEST_F(LiveSessionGeneration, ClearingAnswersRemovesThemFromTheListAndTheStore) {
    settings.setAutoAnswer(true);
    auto live = makeAnswering();
    live->requestAnswer();
    time.runPending();
    engine->reply({QStringLiteral("Stored")});
    say(*live, QStringLiteral("What is your notice period?"), 3);
    time.advance(0.9);
    engine->latestFeed().send(QStringLiteral("Streaming"));
    time.runPending();
    ASSERT_EQ(live->state().messages().size(), 2);
    live->showPreviousAnswer();
    live->clearAnswers();
    EXPECT_TRUE(engine->latestFeed().isCancelled());
    EXPECT_TRUE(live->state().messages().isEmpty());
    EXPECT_EQ(live->state().currentIndex(), 0);
    EXPECT_FALSE(live->state().hasUnseenAnswer());
    EXPECT_FALSE(live->state().isGenerating());
    EXPECT_EQ(storedMessageCount(), 0u);
    // What was answered stays answered.
    EXPECT_EQ(live->answeredThrough(), started + 3);
}

// The engine's ability and the user's preference, with the result: an image is sent if both are
// true.
struct ScreenCase {
    const char* name;
    bool acceptsImages;
    bool sendImage;
    bool imageSent;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveSessionScreenAnswer : public LiveAnswersFixture,
                                public ::testing::WithParamInterface<ScreenCase> {};

// The recognised text goes to the model in each case, and the image is an addition to it. The
// prompt mentions an attached screenshot only when there is one.
TEST_P(LiveSessionScreenAnswer, AnswersWhatIsOnTheScreen) {
    const auto& c = GetParam();
    ScriptedAnswerEngine::Options options;
    options.acceptsImages = c.acceptsImages;
    engine = std::make_shared<ScriptedAnswerEngine>(time, options);
    settings.setSendScreenshotImage(c.sendImage);
    auto live = makeAnswering();
    live->requestScreenAnswer();
    EXPECT_TRUE(live->state().isCapturingScreen());
    capturer->succeed(ScriptedScreenCapturer::screen(QStringLiteral("def two_sum(nums):")));
    time.runPending();
    EXPECT_FALSE(live->state().isCapturingScreen());
    ASSERT_EQ(engine->requests().size(), 1);
    const auto& request = engine->requests().at(0);
    EXPECT_EQ(request.imageJPEG.has_value(), c.imageSent);
    if (c.imageSent) {
        EXPECT_EQ(*request.imageJPEG, QByteArray("jpeg:def two_sum(nums):"));
    }
    EXPECT_TRUE(request.prompt.contains(QStringLiteral("def two_sum(nums):")));
    EXPECT_EQ(request.prompt.contains(QStringLiteral("(a screenshot is also attached)")), c.imageSent);
    ASSERT_EQ(live->state().messages().size(), 1);
    EXPECT_EQ(live->state().messages().at(0).kind, AIMessageKind::screen);
    // A fixed title, as no remark was asked about.
    EXPECT_EQ(live->state().messages().at(0).question, QStringLiteral("What is on screen"));
}

INSTANTIATE_TEST_SUITE_P(Images, LiveSessionScreenAnswer,
                         ::testing::Values(ScreenCase{"imagesAllowed", true, true, true},
                                           ScreenCase{"imagesSwitchedOff", true, false, false},
                                           ScreenCase{"engineWithoutImages", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The message is not created until a screenshot exists, so a failure has no answer to appear in
// and is told as a notice. The engine is not asked for its availability either.
TEST_F(LiveSessionGeneration, AScreenAnswerWithoutAScreenshotIsToldAsANotice) {
    auto noCapturer = makeAnswering(false);
    noCapturer->requestScreenAnswer();
    EXPECT_EQ(noCapturer->state().notice(), QStringLiteral("Screen capture is not available"));
    EXPECT_FALSE(noCapturer->state().isCapturingScreen());

    auto live = makeAnswering(makeSession(QStringLiteral("session-2")));
    live->requestScreenAnswer();
    capturer->fail(QStringLiteral("The screen is locked."));
    time.runPending();
    EXPECT_EQ(live->state().notice(), QStringLiteral("Failed to capture screenshot: The screen is locked."));
    EXPECT_FALSE(live->state().isCapturingScreen());
    EXPECT_TRUE(live->state().messages().isEmpty());
    EXPECT_EQ(engine->availabilityChecks(), 0);
}

// The session ends while a capture is still pending. Neither a new request nor the late screenshot
// may reach the engine or add a message afterwards.
TEST_F(LiveSessionGeneration, AnEndedSessionAsksNothingMore) {
    auto live = makeAnswering();
    say(*live, QStringLiteral("Why did you leave your last job?"), 2);
    live->requestScreenAnswer();
    bool ended = false;
    // The callback reports that the end is complete, which takes a run of the scheduler. The test
    // stops here if it was not called, since the steps below rely on an ended session.
    live->end([&] { ended = true; });
    time.runPending();
    ASSERT_TRUE(ended);
    // Pressed after the end, or a screenshot that finishes after it.
    live->requestAnswer();
    capturer->succeed(ScriptedScreenCapturer::screen(QStringLiteral("def two_sum(nums):")));
    time.runPending();
    EXPECT_EQ(engine->availabilityChecks(), 0);
    EXPECT_TRUE(engine->requests().isEmpty());
    EXPECT_TRUE(live->state().messages().isEmpty());
    EXPECT_FALSE(live->state().isGenerating());
    EXPECT_EQ(storedMessageCount(), 0u);
}

} // namespace
