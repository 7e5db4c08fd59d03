/*
 * Checks the parts of a live session that work without running audio: what it loads when
 * constructed, moving between answers, scrolling, the chat and hidden flags, edits to the session
 * and the wording of errors. No test here calls start(). Stored records are read during
 * construction, so tests that need them save them before makeLive(). After that they call the
 * session directly and read its state, counting signals where the number of changes matters.
 */
#include "LiveSessionFixture.h"

using namespace velmo::core;
using velmo::test::LiveSessionFixture;

namespace {

using LiveSessionState = LiveSessionFixture;

// Builds a record that differs only in the values a test cares about. The session id has to match
// the one from makeSession(), or the live session would not load the record.
AIMessage message(const QString& id, AIMessageKind kind, AIMessageStatus status, double createdAt) {
    return AIMessage{id,
                     QStringLiteral("session-1"),
                     kind,
                     QStringLiteral("Q"),
                     QStringLiteral("Content"),
                     status,
                     QStringLiteral("Engine"),
                     std::nullopt,
                     createdAt};
}

TEST_F(LiveSessionState, NewSessionStartsEmpty) {
    auto live = makeLive(makeSession());
    EXPECT_TRUE(live->state().turns().isEmpty());
    EXPECT_TRUE(live->state().messages().isEmpty());
    // The index is 0 although there is nothing to point at, so currentMessage() has to answer with
    // no value instead of reading the list.
    EXPECT_EQ(live->state().currentIndex(), 0);
    EXPECT_EQ(live->currentMessage(), std::nullopt);
    EXPECT_EQ(live->answeredThrough(), std::nullopt);
    EXPECT_EQ(live->dismissedThrough(), std::nullopt);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::off);
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());
    EXPECT_FALSE(live->isPractice());
    EXPECT_EQ(live->scrollDirection(), ScrollDirection::down);
}

TEST_F(LiveSessionState, ResumesStoredTranscriptAnswersAndMarks) {
    const auto session = makeSession();
    ASSERT_TRUE(database->saveSession(session));
    ASSERT_TRUE(database->saveSegment(segment("a", Speaker::them, 100, 110)));
    ASSERT_TRUE(database->saveSegment(segment("b", Speaker::me, 120, 130)));
    ASSERT_TRUE(database->saveSegment(segment("c", Speaker::them, 140, 150)));
    ASSERT_TRUE(database->saveSegment(segment("d", Speaker::me, 160, 170)));
    ASSERT_TRUE(database->saveMessage(message("m1", AIMessageKind::answer, AIMessageStatus::complete, 1)));
    ASSERT_TRUE(database->saveMessage(message("m2", AIMessageKind::answer, AIMessageStatus::failed, 2)));
    ASSERT_TRUE(database->saveMessage(message("m3", AIMessageKind::chat, AIMessageStatus::complete, 3)));
    ASSERT_TRUE(database->saveMessage(message("m4", AIMessageKind::answer, AIMessageStatus::cancelled, 4)));
    ASSERT_TRUE(database->saveMessage(message("m5", AIMessageKind::summary, AIMessageStatus::complete, 5)));
    // Set before construction, which is why the session comes up waiting instead of off.
    settings.setAutoAnswer(true);

    auto live = makeLive(session);
    const auto& turns = live->state().turns();
    ASSERT_EQ(turns.size(), 4);
    EXPECT_EQ(turns.at(0).id, QStringLiteral("a"));
    EXPECT_EQ(turns.at(3).text, QStringLiteral("Words of d"));
    QStringList ids;
    for (const auto& kept : live->state().messages()) {
        ids.append(kept.id);
    }
    // Of the five stored messages two remain: the failed m2, the cancelled m4 and the summary m5
    // are left out. The index starts on the last one kept, 1 of 0 to 1.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("m1"), QStringLiteral("m3")}));
    EXPECT_EQ(live->state().currentIndex(), 1);
    EXPECT_EQ(live->currentMessage()->id, QStringLiteral("m3"));
    // Both marks come from c, the last segment of the other speaker, with its second time of 150.
    // The later d reaches 170 but is mine and does not count, so old questions are not taken for
    // new ones after resuming.
    EXPECT_EQ(live->answeredThrough(), 150.0);
    EXPECT_EQ(live->dismissedThrough(), 150.0);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    EXPECT_EQ(label(live->state().autoAnswer()), QStringLiteral("Auto Answer On"));
    // Construction neither changes nor saves the record.
    EXPECT_EQ(live->state().session(), session);
}

TEST_F(LiveSessionState, OnlyMySegmentsLeaveTheMarksAbsent) {
    ASSERT_TRUE(database->saveSession(makeSession()));
    ASSERT_TRUE(database->saveSegment(segment("a", Speaker::me, 100, 110)));
    auto live = makeLive(makeSession());
    EXPECT_EQ(live->state().turns().size(), 1);
    // Absent, not 0: without a segment of the other speaker there is no time to mark.
    EXPECT_EQ(live->answeredThrough(), std::nullopt);
    EXPECT_EQ(live->dismissedThrough(), std::nullopt);
}

TEST_F(LiveSessionState, AFailedReadCountsAsEmpty) {
    // Dropping the tables makes the reads fail, which differs from finding no rows. Construction
    // must get through both in the same way.
    ASSERT_TRUE(database->connection().execute(QStringLiteral("DROP TABLE transcript_segments")));
    ASSERT_TRUE(database->connection().execute(QStringLiteral("DROP TABLE ai_messages")));
    auto live = makeLive(makeSession());
    EXPECT_TRUE(live->state().turns().isEmpty());
    EXPECT_TRUE(live->state().messages().isEmpty());
}

TEST_F(LiveSessionState, NavigationStaysWithinTheAnswers) {
    ASSERT_TRUE(database->saveSession(makeSession()));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(database->saveMessage(
            message(QStringLiteral("m%1").arg(i), AIMessageKind::answer, AIMessageStatus::complete, i)));
    }
    auto live = makeLive(makeSession());
    // Three answers have the indexes 0 to 2, and the session opens on the newest.
    ASSERT_EQ(live->state().currentIndex(), 2);
    live->showNextAnswer();
    EXPECT_EQ(live->state().currentIndex(), 2);
    live->showPreviousAnswer();
    live->showPreviousAnswer();
    EXPECT_EQ(live->state().currentIndex(), 0);
    // One step more than there are answers: the index stays at 0 and does not wrap round to the
    // end.
    live->showPreviousAnswer();
    EXPECT_EQ(live->state().currentIndex(), 0);
    live->showNextAnswer();
    EXPECT_EQ(live->state().currentIndex(), 1);
    live->showLatestAnswer();
    EXPECT_EQ(live->state().currentIndex(), 2);
    // Setting the index directly does not pull it back to an existing answer, so currentMessage()
    // has to cope with one past the end.
    live->setCurrentIndex(7);
    EXPECT_EQ(live->currentMessage(), std::nullopt);
}

TEST_F(LiveSessionState, LatestAnswerWithoutMessagesIsZero) {
    auto live = makeLive(makeSession());
    // Moves the index away from its initial 0, so that the check below proves that
    // showLatestAnswer() set it. Counting back from an empty list would give -1, which must not
    // become the index.
    live->setCurrentIndex(3);
    live->showLatestAnswer();
    EXPECT_EQ(live->state().currentIndex(), 0);
}

TEST_F(LiveSessionState, EveryScrollRequestRaisesTheTick) {
    auto live = makeLive(makeSession());
    int changes = 0;
    QObject::connect(&live->state(), &LiveState::scrollTickChanged, [&](qint64) { ++changes; });
    live->scrollAnswer(ScrollDirection::down);
    // The same direction again: the direction alone would show no change, so the tick is what
    // tells a listener of the second request.
    live->scrollAnswer(ScrollDirection::down);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(live->state().scrollTick(), 2);
    live->scrollAnswer(ScrollDirection::up);
    EXPECT_EQ(live->scrollDirection(), ScrollDirection::up);
}

TEST_F(LiveSessionState, OpeningTheChatShowsAndHidingClosesIt) {
    auto live = makeLive(makeSession());
    // Starts hidden to show that opening the chat also brings the window back.
    live->setHidden(true);
    live->toggleChat();
    EXPECT_TRUE(live->state().isChatOpen());
    EXPECT_FALSE(live->state().isHidden());
    live->toggleHidden();
    EXPECT_TRUE(live->state().isHidden());
    EXPECT_FALSE(live->state().isChatOpen());
    // Showing again does not reopen the chat that hiding closed.
    live->toggleHidden();
    EXPECT_FALSE(live->state().isHidden());
    EXPECT_FALSE(live->state().isChatOpen());
    live->toggleChat();
    // The second toggle closes the chat and leaves the session visible, so closing is not the same
    // as hiding.
    live->toggleChat();
    EXPECT_FALSE(live->state().isChatOpen());
    EXPECT_FALSE(live->state().isHidden());
}

TEST_F(LiveSessionState, UpdateSessionChangesOnceAndSaves) {
    auto live = makeLive(makeSession());
    int changes = 0;
    QObject::connect(&live->state(), &LiveState::sessionChanged, [&](const Session&) { ++changes; });
    // Two fields change inside one edit, and listeners hear of it once, after both are set.
    live->updateSession([](Session& session) {
        session.answerFormat = AnswerFormat::bullets;
        session.useSTAR = true;
    });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(live->state().session().answerFormat, AnswerFormat::bullets);
    // Read back from the database, because the state alone would not show that the edit was saved.
    const auto stored = database->session(QStringLiteral("session-1"));
    ASSERT_TRUE(stored && stored->has_value());
    EXPECT_TRUE((*stored)->useSTAR);
    EXPECT_EQ(settings.defaultAnswerLength(), AnswerLength::balanced);
}

TEST_F(LiveSessionState, DescribeUsesTheErrorsOwnText) {
    EXPECT_EQ(LiveSession::describe(AnswerEngineError::emptyResponse()),
              QStringLiteral("The model returned an empty answer."));
    EXPECT_EQ(LiveSession::describe(AudioCaptureError{QStringLiteral("Opening the microphone"), -3}),
              QStringLiteral("Opening the microphone failed (status -3)"));
    EXPECT_EQ(LiveSession::describe(CloudSpeechError::missingKey()),
              CloudSpeechError::missingKey().description());
    // An exception without a description of its own falls back to the text of what().
    EXPECT_EQ(LiveSession::describe(std::runtime_error("broken")), QStringLiteral("broken"));
}

} // namespace
