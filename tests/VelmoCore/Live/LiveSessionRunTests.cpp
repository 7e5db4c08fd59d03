/*
 * Follows a live session through its run: start, audio sources, incoming speech, notices, level
 * updates and end. The fixture supplies a settings object, a database, a fake audio backend and a
 * clock that the tests move by hand. Starting and ending report through callbacks, some of which
 * arrive only once pending work has run, so the order of the calls matters: start, run pending
 * work, then feed speech or end. Results are read from the published state, the stored rows and
 * the backend's log.
 */
#include "LiveSessionFixture.h"

#include <QStringList>

using namespace velmo::core;
using velmo::test::LiveSessionFixture;

namespace {

using LiveSessionRun = LiveSessionFixture;

// Only the question count varies between tests; the remaining values are fixed filler that no test
// here checks.
PracticeSetup practiceSetup(int questionCount = 5) {
    return PracticeSetup(QStringLiteral("Queues"), PracticeRound{}, PracticeDifficulty{}, questionCount, 2,
                         true, QStringLiteral("Python"));
}

TEST_F(LiveSessionRun, StartMarksLiveSavesAndTicksAtOnce) {
    settings.setCaptureSystemAudio(false);
    auto session = makeSession();
    // The session resumes an earlier run that began 100 s ago and ended 50 s ago. Starting it
    // keeps the original start time and clears the end time, so the elapsed time is 100 at once
    // and includes the pause.
    session.status = SessionStatus::ended;
    session.endedAt = time.now() - 50;
    session.startedAt = time.now() - 100;
    auto live = makeLive(session);
    bool started = false;
    live->start(true, std::nullopt, [&] { started = true; });
    EXPECT_EQ(live->state().session().status, SessionStatus::live);
    EXPECT_EQ(live->state().session().startedAt, time.now() - 100);
    EXPECT_EQ(live->state().session().endedAt, std::nullopt);
    EXPECT_DOUBLE_EQ(live->state().elapsed(), 100);
    const auto stored = database->session(session.id);
    ASSERT_TRUE(stored && stored->has_value());
    EXPECT_EQ(**stored, live->state().session());
    // The elapsed time is already set above without waiting, and the first delay scheduled is the
    // one second until the next tick.
    EXPECT_EQ(time.scheduledDelays().front(), 1.0);

    time.runPending();
    EXPECT_TRUE(started);
    EXPECT_EQ(live->state().microphone(), AudioSourceState::on());
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::off());
    EXPECT_EQ(backend->captures.size(), 1u);

    // Ticks fall at one and two seconds, so after 2.5 s the elapsed time reads 102 and not 102.5.
    time.advance(2.5);
    EXPECT_DOUBLE_EQ(live->state().elapsed(), 102);

    // A second start changes nothing.
    bool again = false;
    // The callback of a repeated start comes back before any pending work runs, and the recogniser
    // count stays at one.
    live->start(true, std::nullopt, [&] { again = true; });
    EXPECT_TRUE(again);
    time.runPending();
    EXPECT_EQ(backend->recognizers.size(), 1u);
}

TEST_F(LiveSessionRun, ANewSessionGetsItsStartTime) {
    auto live = makeLive(makeSession());
    // Taken before the start so that it can be compared exactly; the clock stands still between
    // the two calls.
    const double before = time.now();
    live->start(false, std::nullopt);
    EXPECT_EQ(live->state().session().startedAt, before);
    EXPECT_EQ(live->state().elapsed(), 0);
    time.advance(3);
    EXPECT_DOUBLE_EQ(live->state().elapsed(), 3);
}

struct SourceCase {
    bool microphone;
    bool systemAudio;
    bool practice;
    // When false, both sources stay off whatever the preferences or the practice mode say, as the
    // last two cases show.
    bool captureAudio;
    AudioSourceState::Kind expectedMicrophone;
    AudioSourceState::Kind expectedSystemAudio;
};

class LiveSessionSources : public LiveSessionFixture, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(LiveSessionSources, StartsTheSourcesThePreferencesAllow) {
    const auto& c = GetParam();
    settings.setCaptureMicrophone(c.microphone);
    settings.setCaptureSystemAudio(c.systemAudio);
    auto live = makeLive(makeSession());
    bool started = false;
    live->start(c.captureAudio, c.practice ? std::optional<PracticeSetup>(practiceSetup()) : std::nullopt,
                [&] { started = true; });
    // The sources come up in pending work, so their states are read only after it has run.
    time.runPending();
    EXPECT_TRUE(started);
    EXPECT_EQ(live->state().microphone().kind(), c.expectedMicrophone);
    EXPECT_EQ(live->state().systemAudio().kind(), c.expectedSystemAudio);
    EXPECT_EQ(live->isPractice(), c.practice);
}

using Kind = AudioSourceState::Kind;
// The fourth case is the least obvious: with practice the microphone is on although its preference
// is off, and system audio is off although its preference is on. Without practice, each source
// follows its own preference as long as audio capture is requested.
INSTANTIATE_TEST_SUITE_P(Preferences, LiveSessionSources,
                         ::testing::Values(SourceCase{true, true, false, true, Kind::on, Kind::on},
                                           SourceCase{true, false, false, true, Kind::on, Kind::off},
                                           SourceCase{false, true, false, true, Kind::off, Kind::on},
                                           SourceCase{false, true, true, true, Kind::on, Kind::off},
                                           SourceCase{true, true, false, false, Kind::off, Kind::off},
                                           SourceCase{true, true, true, false, Kind::off, Kind::off}));

TEST_F(LiveSessionRun, PracticeStartsThinkingWithAFreshProgress) {
    auto live = makeLive(makeSession());
    live->start(false, practiceSetup(3));
    EXPECT_EQ(live->state().practice(), PracticeState::thinking);
    EXPECT_EQ(live->state().practiceProgress(), PracticeProgress());
    ASSERT_TRUE(live->practiceSetup().has_value());
    EXPECT_EQ(live->practiceSetup()->questionCount(), 3);
    EXPECT_EQ(live->practiceQuestionsAsked(), 0);
}

TEST_F(LiveSessionRun, AFailingSourceLeavesTheOtherRunning) {
    // The fake backend refuses only the microphone. The error's operation and status become the
    // text of the failed state, and the session still counts as transcribing because system audio
    // is on.
    backend->microphoneFailure = AudioCaptureError{QStringLiteral("Opening the microphone"), -2};
    auto live = makeLive(makeSession());
    live->start(true, std::nullopt);
    time.runPending();
    EXPECT_EQ(live->state().microphone(),
              AudioSourceState::failed(QStringLiteral("Opening the microphone failed (status -2)")));
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::on());
    EXPECT_TRUE(live->isTranscribing());
}

TEST_F(LiveSessionRun, StartingSourcesAreNotTranscribing) {
    // Keeps the recognisers from finishing their start, so both sources stay in the starting
    // state, which does not yet count as transcribing.
    backend->startAtOnce = false;
    auto live = makeLive(makeSession());
    live->start(true, std::nullopt);
    time.runPending();
    EXPECT_EQ(live->state().microphone(), AudioSourceState::starting());
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::starting());
    EXPECT_FALSE(live->isTranscribing());
}

TEST_F(LiveSessionRun, EchoSuppressionFollowsThePreference) {
    auto live = makeLive(makeSession());
    live->start(false, std::nullopt);
    // Repeats the other speaker's words as the user's own within the same seconds, as a microphone
    // picking up the loudspeaker would.
    const auto echo = [&](const QString& text) { live->ingest({text, true, 0, 1}, Speaker::me); };
    live->ingest({QStringLiteral("tell me about your last project please"), true, 0, 2}, Speaker::them);
    echo(QStringLiteral("tell me about your last project please"));
    EXPECT_EQ(live->state().turns().size(), 1);
    // Changed on the running session: the same words are now kept as a second turn, so the
    // preference takes effect without a new session.
    settings.setSuppressEcho(false);
    echo(QStringLiteral("tell me about your last project please"));
    EXPECT_EQ(live->state().turns().size(), 2);
}

struct NoticeCase {
    int characters;
    double seconds;
};

class LiveSessionNotice : public LiveSessionFixture, public ::testing::WithParamInterface<NoticeCase> {};

// Checks both sides of the expiry: the notice is still there a millisecond before its time and
// gone once that millisecond has passed.
TEST_P(LiveSessionNotice, ShowsForItsLength) {
    const auto& c = GetParam();
    const QString text(c.characters, QLatin1Char('n'));
    EXPECT_DOUBLE_EQ(LiveSession::noticeDuration(text), c.seconds);
    auto live = makeLive(makeSession());
    live->show(text);
    time.advance(c.seconds - 0.001);
    EXPECT_EQ(live->state().notice(), text);
    time.advance(0.001);
    EXPECT_EQ(live->state().notice(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LiveSessionNotice,
                         ::testing::Values(NoticeCase{80, 3.5}, NoticeCase{81, 3.55}, NoticeCase{100, 4.5},
                                           NoticeCase{250, 12}, NoticeCase{1000, 12}));

TEST_F(LiveSessionRun, NoticeLengthCountsWhatTheUserSees) {
    // 81 flags of two code points each: 81 characters on screen.
    QString flags;
    // Each flag takes four UTF-16 units in a QString. Counting code points would give 162 and 7.6
    // s, and counting units would give 324 and the 12 s cap, so 3.55 s proves that whole visible
    // characters are counted.
    for (int i = 0; i < 81; ++i) {
        flags += QString::fromUtf8("\U0001F1EB\U0001F1F7");
    }
    EXPECT_DOUBLE_EQ(LiveSession::noticeDuration(flags), 3.55);
}

TEST_F(LiveSessionRun, ANewerNoticeReplacesTheOlderAndKeepsItsTime) {
    auto live = makeLive(makeSession());
    live->show(QStringLiteral("First"));
    time.advance(1);
    live->show(QStringLiteral("Second"));
    EXPECT_EQ(live->state().notice(), QStringLiteral("Second"));
    // Now 4 s after the first notice, whose own 3.5 s are over. Its expiry must not remove the
    // second one, which was shown at 1 s and lasts until 4.5 s.
    time.advance(3);
    EXPECT_EQ(live->state().notice(), QStringLiteral("Second"));
    time.advance(0.5);
    EXPECT_EQ(live->state().notice(), std::nullopt);
}

TEST_F(LiveSessionRun, EndStopsEverythingInOrderAndStores) {
    auto live = makeLive(makeSession());
    live->start(true, std::nullopt);
    time.runPending();
    ASSERT_EQ(backend->recognizers.size(), 2u);
    // Both recognisers still say something while they finish.
    backend->recognizers[0]->lastWords = SpeechUpdate{QStringLiteral("my last words"), true, 1, 2};
    backend->recognizers[1]->lastWords = SpeechUpdate{QStringLiteral("their last words"), true, 1, 2};
    // Drops the entries from starting, so that the comparison below sees only what ending does.
    backend->log.clear();
    QStringList seen;
    QObject::connect(&live->state(), &LiveState::sessionChanged,
                     [&](const Session& session) { seen.append(name(session.status)); });
    bool ended = false;
    live->end([&] { ended = true; });
    // The state says ended as soon as end is called, before the callback arrives.
    EXPECT_TRUE(live->state().hasEnded());
    time.runPending();
    ASSERT_TRUE(ended);
    // Each capture stops before its recogniser finishes, so no more audio arrives while the last
    // words come out. Both recognisers are released only after both have finished.
    EXPECT_EQ(backend->log, (QStringList{"mic capture stop", "recognizer0 finish", "tap capture stop",
                                         "recognizer1 finish", "recognizer0 gone", "recognizer1 gone"}));
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::off());
    // The session change is published once, already with its final status.
    EXPECT_EQ(seen, QStringList{"ended"});
    EXPECT_EQ(live->state().session().endedAt, time.now());
    // The words delivered while finishing still become turns and are stored, so the transcript
    // must not be closed before the recognisers are done.
    EXPECT_EQ(live->state().turns().size(), 2);
    const auto stored = database->segments(QStringLiteral("session-1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 2u);
    const auto session = database->session(QStringLiteral("session-1"));
    EXPECT_EQ((*session)->status, SessionStatus::ended);

    // The clock no longer runs, and a second end returns at once.
    const double elapsed = live->state().elapsed();
    time.advance(5);
    EXPECT_EQ(live->state().elapsed(), elapsed);
    bool again = false;
    live->end([&] { again = true; });
    EXPECT_TRUE(again);
}

// Without a run there is nothing to wait for: the callback comes at once and the status stays
// ready, so the session can still be started.
TEST_F(LiveSessionRun, EndBeforeStartDoesNothing) {
    auto live = makeLive(makeSession());
    bool ended = false;
    live->end([&] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(live->state().hasEnded());
    EXPECT_EQ(live->state().session().status, SessionStatus::ready);
}

TEST_F(LiveSessionRun, EndDeletesTheTranscriptOfASessionThatKeepsNone) {
    auto session = makeSession();
    session.saveTranscript = false;
    ASSERT_TRUE(database->saveSession(session));
    ASSERT_TRUE(database->saveSession(makeSession(QStringLiteral("session-2"))));
    // Stored rows for two sessions show that the deletion at the end is limited to the session
    // being ended.
    ASSERT_TRUE(database->saveSegment(segment("earlier", Speaker::them, 1, 2)));
    ASSERT_TRUE(database->saveSegment(segment("other", Speaker::them, 1, 2, QStringLiteral("session-2"))));
    auto live = makeLive(session);
    live->start(false, std::nullopt);
    live->ingest({QStringLiteral("new words now"), true, 0, 1}, Speaker::them);
    // Only the earlier run's segment is stored.
    EXPECT_EQ(database->segments(session.id)->size(), 1u);
    live->end();
    time.runPending();
    EXPECT_TRUE(database->segments(session.id)->empty());
    EXPECT_EQ(database->segments(QStringLiteral("session-2"))->size(), 1u);
    // The transcript in memory stays: the resumed segment and the new one.
    EXPECT_EQ(live->state().turns().size(), 2);
}

// The end must not wait for a source that is still starting. It completes first, and the start
// callback follows only when the recognisers report back.
TEST_F(LiveSessionRun, ASourceStartingWhenTheSessionEndsIsStoppedAgain) {
    backend->startAtOnce = false;
    auto live = makeLive(makeSession());
    bool started = false;
    live->start(true, std::nullopt, [&] { started = true; });
    time.runPending();
    bool ended = false;
    live->end([&] { ended = true; });
    time.runPending();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(started);
    for (auto* recognizer : backend->recognizers) {
        // The late success of the start arrives after the end. The session must then finish and
        // release the recogniser and leave no capture behind, or audio would keep running for an
        // ended session.
        recognizer->completeStart({});
    }
    time.runPending();
    EXPECT_TRUE(started);
    EXPECT_TRUE(backend->captures.empty());
    EXPECT_TRUE(backend->log.contains(QStringLiteral("recognizer0 finish")));
    EXPECT_TRUE(backend->log.contains(QStringLiteral("recognizer1 finish")));
    EXPECT_TRUE(backend->log.contains(QStringLiteral("recognizer0 gone")));
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::off());
}

TEST_F(LiveSessionRun, TheFirstStoreFailureOfARunShowsOneNotice) {
    auto live = makeLive(makeSession());
    // Removes only the segments table, so that saving the session at the start still works and the
    // first spoken line is the first failure of the run.
    ASSERT_TRUE(database->connection().execute(QStringLiteral("DROP TABLE transcript_segments")));
    // Outside a run a failure is only ignored.
    live->updateSession([](Session& session) { session.title = QStringLiteral("Renamed"); });
    EXPECT_EQ(live->state().notice(), std::nullopt);

    live->start(false, std::nullopt);
    EXPECT_EQ(live->state().notice(), std::nullopt);
    live->ingest({QStringLiteral("first words"), true, 0, 1}, Speaker::them);
    ASSERT_TRUE(live->state().notice().has_value());
    EXPECT_EQ(live->state().notice(),
              QStringLiteral("1 transcript line is not saved yet: no such table: transcript_segments"));
    // Longer than the 12 s a notice can last, so the first one has expired and an empty notice
    // afterwards means that the second failure showed none.
    time.advance(20);
    live->ingest({QStringLiteral("more words later"), true, 30, 31}, Speaker::them);
    EXPECT_EQ(live->state().notice(), std::nullopt);
    // The session goes on with what it has.
    EXPECT_EQ(live->state().turns().size(), 2);
    EXPECT_EQ(live->state().session().title, QStringLiteral("Renamed"));
}

TEST_F(LiveSessionRun, ScriptedSpeechIsTimedFromTheSessionStart) {
    auto live = makeLive(makeSession());
    live->start(false, std::nullopt);
    const double start = *live->state().session().startedAt;
    // The times handed in are seconds from the session start; the turn holds them as clock times,
    // here start + 2 and start + 3.
    live->ingest({QStringLiteral("hello there friend"), true, 2, 3}, Speaker::them);
    ASSERT_EQ(live->state().turns().size(), 1);
    EXPECT_EQ(live->state().turns().at(0).startedAt, start + 2);
    EXPECT_EQ(live->state().turns().at(0).endedAt, start + 3);
}

TEST_F(LiveSessionRun, LevelsArePublishedAtMostEveryEightyMilliseconds) {
    // Leaves the microphone as the only capture, so that index 0 below is certain to be its
    // handler.
    settings.setCaptureSystemAudio(false);
    auto live = makeLive(makeSession());
    live->start(true, std::nullopt);
    time.runPending();
    ASSERT_EQ(backend->captures.size(), 1u);
    std::vector<float> published;
    QObject::connect(&live->state(), &LiveState::microphoneLevelChanged,
                     [&](float level) { published.push_back(level); });
    // Hands the microphone handler four equal samples, so the published level equals the sample
    // value, and then runs pending work so that the level arrives before the next step.
    const auto deliver = [&](float sample) {
        auto buffer = AudioBuffer::create(AudioFormat{16000, 1}, 4);
        buffer->setFrameLength(4);
        std::fill_n(buffer->floatChannel(0), 4, sample);
        backend->captures[0]->handler(*buffer);
        time.runPending();
    };
    deliver(0.1f);
    time.advance(0.05);
    deliver(0.2f);
    time.advance(0.05);
    deliver(0.3f);
    // The second level comes 50 ms after the first and is dropped, not published later. The third
    // comes 100 ms after the last published one, past the 80 ms limit, and goes through.
    EXPECT_EQ(published, (std::vector<float>{0.1f, 0.3f}));
}

} // namespace
