/*
 * Checks what a live session does with transcript lines and answers that the database refuses, and
 * with an answer that is still arriving. The storage tests first let records be refused, then
 * usually make room again and let the heartbeat, end() or endNow() write what was waiting. The
 * outcome is read back from the database and compared with unsavedRecords(), which is empty once
 * nothing waits. The streaming tests feed an answer in pieces and move the clock to see when its
 * text reaches the store and how it is marked when it breaks off.
 */
#include "LiveAnswersFixture.h"

using namespace velmo::core;
using velmo::test::LiveAnswersFixture;

namespace {

// A session whose store runs out of room: SQLite's page limit stands in for a full disk, and texts
// longer than a page need new pages for every record.
class LiveSessionStorage : public LiveAnswersFixture {
protected:
    void fillDisk() {
        auto pages = database->connection().query(QStringLiteral("PRAGMA page_count"));
        // A failed ASSERT leaves this helper only, and the calling test runs on.
        ASSERT_TRUE(pages && !pages->empty());
        const auto count = pages->front().value(QStringLiteral("page_count"), SQLValue::null()).intValue();
        ASSERT_TRUE(database->connection().query(
            QStringLiteral("PRAGMA max_page_count = %1").arg(count.value_or(0))));
    }
    void freeDisk() {
        ASSERT_TRUE(database->connection().query(QStringLiteral("PRAGMA max_page_count = 1000000")));
    }

    // Two remarks and one answer, all refused by the full store.
    void talkOnAFullDisk(LiveSession& live) {
        // Has to come before the first remark, or that remark would be stored.
        fillDisk();
        say(live, longText(QStringLiteral("Tell me about the outage. ")), 2);
        say(live, longText(QStringLiteral("We rolled back first. ")), 4, Speaker::me);
        live.requestAnswer();
        time.runPending();
        // The first runPending() brings the request to the engine, which can only then be
        // answered. The second one delivers the reply and the refused attempt to store it.
        engine->reply({longText(QStringLiteral("Say what you measured. "))});
        time.runPending();
    }

    // The division rounds down and the added one makes up for it: a line of 26 characters is
    // repeated 230 + 1 times, giving 6006. The line must not be empty, as its size is the divisor.
    static QString longText(const QString& line) { return line.repeated(6000 / line.size() + 1); }

    // A failed read counts as 0.
    std::size_t storedSegmentCount() {
        const auto stored = database->segments(QStringLiteral("session-1"));
        return stored ? stored->size() : 0;
    }
};

TEST_F(LiveSessionStorage, WhatAFullDiskRefusedIsToldInWordsAndWaits) {
    auto live = makeAnswering();
    talkOnAFullDisk(*live);
    // The notice still has the count of the first refusal, one line, while unsavedRecords() counts
    // what is waiting now, two lines and an answer.
    EXPECT_EQ(live->state().notice(), QStringLiteral("1 transcript line is not saved yet: the disk is full"));
    EXPECT_EQ(live->unsavedRecords(),
              QStringLiteral("2 transcript lines and 1 answer are not saved yet: the disk is full"));
    EXPECT_EQ(storedSegmentCount(), 0u);
    EXPECT_EQ(storedMessageCount(), 0u);

    // Still full at the end: the records are told as lost, nothing is claimed stored.
    bool ended = false;
    live->end([&] { ended = true; });
    time.runPending();
    // The end completes even though the records are refused again, so a full disk cannot hold it
    // up.
    ASSERT_TRUE(ended);
    EXPECT_EQ(live->unsavedRecords(),
              QStringLiteral("2 transcript lines and 1 answer are not saved yet: the disk is full"));
}

TEST_F(LiveSessionStorage, RefusedRecordsAreWrittenByTheNextHeartbeatOnceThereIsRoom) {
    auto live = makeAnswering();
    talkOnAFullDisk(*live);
    freeDisk();
    // A single heartbeat is enough to write both kinds of record, without a new remark or answer
    // to set it off.
    time.advance(LiveSession::heartbeatInterval);
    EXPECT_EQ(storedSegmentCount(), 2u);
    EXPECT_EQ(storedMessageCount(), 1u);
    EXPECT_EQ(live->unsavedRecords(), QString());
}

TEST_F(LiveSessionStorage, RefusedRecordsAreWrittenAtTheEndOnceThereIsRoom) {
    auto live = makeAnswering();
    talkOnAFullDisk(*live);
    freeDisk();
    bool ended = false;
    live->end([&] { ended = true; });
    time.runPending();
    ASSERT_TRUE(ended);
    EXPECT_EQ(storedSegmentCount(), 2u);
    ASSERT_EQ(storedMessageCount(), 1u);
    // Compares the whole record, so the late write must store the answer just as the list shows
    // it.
    EXPECT_EQ(storedMessage(live->state().messages().at(0).id), live->state().messages().at(0));
    const auto record = database->session(QStringLiteral("session-1"));
    ASSERT_TRUE(record && record->has_value());
    EXPECT_EQ((*record)->status, SessionStatus::ended);
    EXPECT_EQ(live->unsavedRecords(), QString());
}

TEST_F(LiveSessionStorage, ClearedRecordsAreNotWrittenLater) {
    auto live = makeAnswering();
    talkOnAFullDisk(*live);
    // Clearing has to drop the waiting records along with the visible ones, or the next heartbeat
    // would bring them back into the store.
    live->clearTranscript();
    live->clearAnswers();
    freeDisk();
    time.advance(LiveSession::heartbeatInterval);
    EXPECT_EQ(storedSegmentCount(), 0u);
    EXPECT_EQ(storedMessageCount(), 0u);
    EXPECT_EQ(live->unsavedRecords(), QString());
}

TEST_F(LiveSessionStorage, AStreamingAnswerIsStoredAsItGrowsAndKeptAfterACrash) {
    auto live = makeAnswering();
    live->requestAnswer();
    time.runPending();
    const QString id = live->state().messages().at(0).id;
    engine->latestFeed().send(QStringLiteral("First, "));
    time.runPending();
    // A new piece is not written at once: the first save comes when progressSaveInterval has
    // passed.
    EXPECT_EQ(storedMessage(id), std::nullopt);
    time.advance(AnswerGenerator::progressSaveInterval);
    ASSERT_TRUE(storedMessage(id).has_value());
    EXPECT_EQ(storedMessage(id)->status, AIMessageStatus::streaming);
    EXPECT_EQ(storedMessage(id)->content, QStringLiteral("First, "));

    // Pieces within the second are stored together, once.
    engine->latestFeed().send(QStringLiteral("check "));
    time.runPending();
    time.advance(0.5);
    engine->latestFeed().send(QStringLiteral("the logs"));
    time.runPending();
    // Now 0.9 seconds after "check " arrived, and the store still has the old text. At 1.0 both
    // pieces are written, so the second piece did not restart the wait, which would have put the
    // save at 1.5.
    time.advance(0.4);
    EXPECT_EQ(storedMessage(id)->content, QStringLiteral("First, "));
    time.advance(0.1);
    EXPECT_EQ(storedMessage(id)->content, QStringLiteral("First, check the logs"));

    // The process dies here; the next start closes the session.
    live.reset();
    const auto closed = database->closeInterruptedSessions(time.now() + 3600);
    ASSERT_TRUE(closed && *closed == 1);
    const auto kept = storedMessage(id);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->status, AIMessageStatus::failed);
    EXPECT_EQ(kept->errorText, QString(Database::interruptedAnswerText));
    EXPECT_EQ(kept->content, QStringLiteral("First, check the logs"));
}

// The process going away at once: the session is stored ended now with what was still unsaved,
// and the answer still streaming as interrupted, with its text so far.
TEST_F(LiveSessionStorage, EndingNowStoresTheSessionEndedWithWhatWasUnsaved) {
    auto live = makeAnswering();
    talkOnAFullDisk(*live);
    freeDisk();
    live->requestAnswer();
    time.runPending();
    const QString streaming = live->state().messages().back().id;
    engine->latestFeed().send(QStringLiteral("First, "));
    time.runPending();
    time.advance(1.5);

    live->endNow();
    // Read without runPending() in between: endNow() has to finish its writes before it returns.
    const auto record = database->session(QStringLiteral("session-1"));
    ASSERT_TRUE(record && record->has_value());
    EXPECT_EQ((*record)->status, SessionStatus::ended);
    EXPECT_EQ((*record)->endedAt, time.now());
    EXPECT_EQ(storedSegmentCount(), 2u);
    // The answer refused earlier and the one still streaming.
    EXPECT_EQ(storedMessageCount(), 2u);
    const auto kept = storedMessage(streaming);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->status, AIMessageStatus::failed);
    EXPECT_EQ(kept->errorText, QString(Database::interruptedAnswerText));
    EXPECT_EQ(kept->content, QStringLiteral("First, "));

    // Nothing runs on, and an end asked for afterwards changes nothing.
    time.advance(LiveSession::heartbeatInterval * 2);
    bool ended = false;
    live->end([&] { ended = true; });
    time.runPending();
    EXPECT_TRUE(ended);
    // The clock has moved on by two heartbeats, so an equal time shows that the later end() did
    // not write a new one.
    EXPECT_EQ((*database->session(QStringLiteral("session-1")))->endedAt, (*record)->endedAt);
    const auto closed = database->closeInterruptedSessions(time.now());
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, 0);
}

TEST_F(LiveSessionStorage, AFailedAnswerKeepsItsTextInTheListAndTheStore) {
    auto live = makeAnswering();
    live->requestAnswer();
    time.runPending();
    engine->latestFeed().send(QStringLiteral("Partly"));
    // The piece and the failure are queued together, so the text has to be taken in before the
    // failure closes the answer.
    engine->latestFeed().fail(AnswerEngineError::cutOff());
    time.runPending();
    const auto& failed = live->state().messages().at(0);
    EXPECT_EQ(failed.status, AIMessageStatus::failed);
    EXPECT_EQ(failed.content, QStringLiteral("Partly"));
    EXPECT_EQ(failed.errorText, AnswerEngineError::cutOff().description());
    EXPECT_EQ(storedMessage(failed.id), failed);
    // Nothing waits to overwrite it later.
    time.advance(AnswerGenerator::progressSaveInterval);
    EXPECT_EQ(storedMessage(failed.id), failed);
}

} // namespace
