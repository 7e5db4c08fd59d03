/*
 * Checks the chat of a live session, where the user sends a typed draft, attached screenshots or
 * both. Captures are asynchronous: a test starts one, lets the scripted capturer succeed or fail,
 * and runs the scheduler before it looks at the attachments. Sending turns the draft and the
 * recognised texts into one prompt, clears both and adds a chat message. It leaves alone the marks
 * that track which spoken remarks have been dealt with.
 */
#include "LiveAnswersFixture.h"

using namespace velmo::core;
using velmo::test::LiveAnswersFixture;
using velmo::test::ScriptedAnswerEngine;
using velmo::test::ScriptedScreenCapturer;

namespace {

class LiveSessionChat : public LiveAnswersFixture {
protected:
    // Attaches one screenshot per text, each capture completed before the next starts.
    void attach(LiveSession& live, const QStringList& texts) {
        // The scheduler runs after each capture, so the attachments end up in the order of the
        // texts and no two captures overlap.
        for (const auto& text : texts) {
            live.attachScreenToChat();
            capturer->succeed(ScriptedScreenCapturer::screen(text));
            time.runPending();
        }
    }

    // Recognised texts in attachment order, enough to tell the screenshots apart in the tests.
    static QStringList textsOf(const LiveSession& live) {
        QStringList texts;
        for (const auto& screen : live.state().attachedScreens()) {
            texts.append(screen.recognizedText);
        }
        return texts;
    }
};

// A draft of nothing but white space counts as empty, and without a screenshot there is nothing to
// send. The draft stays as typed, and the answer already being generated goes on undisturbed.
TEST_F(LiveSessionChat, AnEmptyDraftWithoutScreenshotsChangesNothing) {
    auto live = makeAnswering();
    live->requestAnswer();
    time.runPending();
    live->setChatDraft(QStringLiteral(" \n\t"));
    live->sendChat();
    EXPECT_EQ(live->state().chatDraft(), QStringLiteral(" \n\t"));
    EXPECT_EQ(live->state().messages().size(), 1);
    EXPECT_FALSE(engine->latestFeed().isCancelled());
    EXPECT_TRUE(live->state().isGenerating());
}

// The draft is trimmed before it is used. Of the three screenshots the second has no recognised
// text and is skipped, so a single separator stands between the first and the third.
TEST_F(LiveSessionChat, ADraftIsSentWithTheScreenshotTextsAndEverythingIsCleared) {
    settings.setAutoAnswer(true);
    auto live = makeAnswering();
    attach(*live, {QStringLiteral("First screen"), QString(), QStringLiteral("Third screen")});
    say(*live, QStringLiteral("Hello."), 2);
    time.advance(0.9);
    // Taken before sending, with Auto Answer on and "Hello." just dismissed, so that a chat
    // message moving this mark would be noticed.
    const auto dismissed = live->dismissedThrough();
    live->setChatDraft(QStringLiteral("  What does this error mean?\n"));
    live->sendChat();
    EXPECT_TRUE(live->state().chatDraft().isEmpty());
    EXPECT_TRUE(live->state().attachedScreens().isEmpty());
    EXPECT_TRUE(live->state().isChatOpen());
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 1);
    const auto& prompt = engine->requests().at(0).prompt;
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("My request: What does this error mean?\n\n")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("First screen\n\n---\n\nThird screen\n")));
    const auto& chat = live->state().messages().at(0);
    EXPECT_EQ(chat.kind, AIMessageKind::chat);
    EXPECT_EQ(chat.question, QStringLiteral("What does this error mean?"));
    // A chat reply covers no remark.
    EXPECT_EQ(live->answeredThrough(), std::nullopt);
    EXPECT_EQ(live->dismissedThrough(), dismissed);
}

// A blank draft is replaced by a standard request as long as a screenshot is attached. The same
// sentence opens the prompt and becomes the message's question.
TEST_F(LiveSessionChat, AScreenshotWithoutADraftAsksForHelpWithTheScreen) {
    auto live = makeAnswering();
    attach(*live, {QStringLiteral("Reverse a linked list")});
    live->setChatDraft(QStringLiteral("   "));
    live->sendChat();
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 1);
    EXPECT_TRUE(engine->requests().at(0).prompt.startsWith(
        QStringLiteral("My request: Help me with what is on screen.\n\nText visible in the screenshot I "
                       "attached:\n\"\"\"\nReverse a linked list\n")));
    EXPECT_EQ(live->state().messages().at(0).question, QStringLiteral("Help me with what is on screen."));
}

// The two switches that decide about the image, and the image expected in the request.
struct ChatImageCase {
    const char* name;
    bool acceptsImages;
    bool sendImage;
    std::optional<QByteArray> image;
};

void PrintTo(const ChatImageCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveSessionChatImage : public LiveSessionChat, public ::testing::WithParamInterface<ChatImageCase> {};

// With two screenshots attached, the image of the second one is sent, and only if the engine
// accepts images and the preference allows it. The engine is replaced and the preference set
// before the session is made.
TEST_P(LiveSessionChatImage, OnlyTheLastScreenshotsImageGoesAndOnlyWhereAllowed) {
    const auto& c = GetParam();
    ScriptedAnswerEngine::Options options;
    options.acceptsImages = c.acceptsImages;
    engine = std::make_shared<ScriptedAnswerEngine>(time, options);
    settings.setSendScreenshotImage(c.sendImage);
    auto live = makeAnswering();
    attach(*live, {QStringLiteral("one"), QStringLiteral("two")});
    live->setChatDraft(QStringLiteral("Which is faster?"));
    live->sendChat();
    time.runPending();
    ASSERT_EQ(engine->requests().size(), 1);
    EXPECT_EQ(engine->requests().at(0).imageJPEG, c.image);
}

INSTANTIATE_TEST_SUITE_P(Images, LiveSessionChatImage,
                         ::testing::Values(ChatImageCase{"imagesAllowed", true, true, QByteArray("jpeg:two")},
                                           ChatImageCase{"imagesSwitchedOff", true, false, std::nullopt},
                                           ChatImageCase{"engineWithoutImages", false, true, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first capture is done by hand rather than through attach, so that the state can be checked
// while it is under way.
TEST_F(LiveSessionChat, AtMostFourScreenshotsAreAttached) {
    auto live = makeAnswering();
    live->attachScreenToChat();
    EXPECT_TRUE(live->state().isChatOpen());
    EXPECT_TRUE(live->state().isCapturingScreen());
    capturer->succeed(ScriptedScreenCapturer::screen(QStringLiteral("1")));
    time.runPending();
    EXPECT_FALSE(live->state().isCapturingScreen());
    attach(*live, {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});

    live->attachScreenToChat();
    EXPECT_EQ(live->state().notice(), QStringLiteral("You can attach at most 4 screenshots"));
    // The fifth attempt is refused before any capture starts, so the count stays at four.
    EXPECT_EQ(capturer->captures(), 4);
    EXPECT_FALSE(live->state().isCapturingScreen());

    // Removing the second screenshot makes room again. The others keep their order and the next
    // one goes to the end.
    live->removeAttachedScreen(live->state().attachedScreens().at(1).id);
    EXPECT_EQ(textsOf(*live), (QStringList{"1", "3", "4"}));
    attach(*live, {QStringLiteral("5")});
    EXPECT_EQ(textsOf(*live), (QStringList{"1", "3", "4", "5"}));
}

// With three attached, both captures may start, since each finds a free place. The limit therefore
// has to be checked again on completion: the first to finish takes the fourth place, and the other
// is dropped with the usual notice.
TEST_F(LiveSessionChat, CapturesUnderWayTogetherCannotPassTheLimit) {
    auto live = makeAnswering();
    attach(*live, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    live->attachScreenToChat();
    live->attachScreenToChat();
    ASSERT_EQ(capturer->pending(), 2);
    capturer->succeed(ScriptedScreenCapturer::screen(QStringLiteral("4")));
    time.runPending();
    // The second capture is still under way.
    EXPECT_TRUE(live->state().isCapturingScreen());
    capturer->succeed(ScriptedScreenCapturer::screen(QStringLiteral("5")));
    time.runPending();
    EXPECT_FALSE(live->state().isCapturingScreen());
    EXPECT_EQ(textsOf(*live), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(live->state().notice(), QStringLiteral("You can attach at most 4 screenshots"));
}

// Covers both ways to end up without a screenshot. Without a capturer the chat is not even opened;
// with one, the reason for the failure is put into the notice.
TEST_F(LiveSessionChat, AFailedCaptureAttachesNothing) {
    auto noCapturer = makeAnswering(false);
    noCapturer->attachScreenToChat();
    EXPECT_EQ(noCapturer->state().notice(), QStringLiteral("Screen capture is not available"));
    EXPECT_FALSE(noCapturer->state().isChatOpen());

    // A different identifier, because the first session of this test still exists.
    auto live = makeAnswering(makeSession(QStringLiteral("session-2")));
    live->attachScreenToChat();
    capturer->fail(QStringLiteral("Permission denied."));
    time.runPending();
    EXPECT_EQ(live->state().notice(), QStringLiteral("Failed to capture screenshot: Permission denied."));
    EXPECT_TRUE(live->state().attachedScreens().isEmpty());
    EXPECT_FALSE(live->state().isCapturingScreen());
}

} // namespace
