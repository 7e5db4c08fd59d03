/*
 * Feeds recogniser updates into a live session and checks two results side by side: the turns the
 * state shows and the segments the database holds. Most tests call ingest directly with times
 * counted from the start of the session. The last one goes through the handlers of the scripted
 * recognisers instead, where times count from the start of each recogniser. Virtual time moves
 * only when a test advances it or runs pending work, so hold-offs, notices and restarts fall at
 * exact moments.
 */
#include "CaseName.h"
#include "LiveSessionFixture.h"
#include "LiveSessionProbe.h"
#include "ScriptedRefiner.h"

#include <QStringList>

using namespace velmo::core;
using velmo::test::LiveSessionFixture;
using velmo::test::ScriptedRefiner;

namespace {

const QString remark = QStringLiteral("could you walk me through the last release");

class LiveSessionTranscript : public LiveSessionFixture {
protected:
    // A failed read is recorded as a test failure and then gives an empty list, so callers can
    // check the size without first checking the result.
    std::vector<TranscriptSegment> stored() const {
        auto segments = database->segments(QStringLiteral("session-1"));
        EXPECT_TRUE(segments);
        return segments ? *segments : std::vector<TranscriptSegment>{};
    }
};

TEST_F(LiveSessionTranscript, IngestShowsTheVolatileLineThenCommitsSavesAndShows) {
    auto live = makeLive(makeSession());
    live->start(false, std::nullopt);
    // Can be read only after start(), which sets it. Stored segments carry absolute times, so the
    // update's offsets 1 and 4 are expected back as start + 1 and start + 4.
    const double start = *live->state().session().startedAt;
    live->ingest({QStringLiteral("could you walk"), false, 1, 2}, Speaker::them);
    ASSERT_EQ(live->state().turns().size(), 1);
    EXPECT_TRUE(live->state().turns().at(0).isVolatile);
    EXPECT_TRUE(stored().empty());

    // The final text takes over the turn of the volatile line instead of adding a second one, and
    // only now does a segment reach the database.
    live->ingest({remark, true, 1, 4}, Speaker::them);
    ASSERT_EQ(live->state().turns().size(), 1);
    EXPECT_FALSE(live->state().turns().at(0).isVolatile);
    EXPECT_EQ(live->state().turns().at(0).text, remark);
    const auto saved = stored();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].speaker, Speaker::them);
    EXPECT_EQ(saved[0].text, remark);
    EXPECT_EQ(saved[0].startedAt, start + 1);
    EXPECT_EQ(saved[0].endedAt, start + 4);

    // Text the recogniser takes back leaves nothing.
    live->ingest({QString(), true, 5, 6}, Speaker::me);
    EXPECT_EQ(live->state().turns().size(), 1);
}

TEST_F(LiveSessionTranscript, ASessionThatKeepsNoTranscriptStillShowsAndRefines) {
    settings.setRefineTranscript(true);
    auto refiner = std::make_shared<ScriptedRefiner>();
    auto session = makeSession();
    session.saveTranscript = false;
    int clips = 0;
    auto live = makeLive(
        session, [refiner] { return refiner; },
        [&](Speaker, double, double) -> std::optional<QByteArray> {
            // Counts the requests for audio. One final line must ask for exactly one clip, even
            // though its text is not stored.
            ++clips;
            return QByteArray("clip");
        });
    live->start(false, std::nullopt);
    live->ingest({remark, true, 1, 4}, Speaker::them);
    EXPECT_EQ(live->state().turns().size(), 1);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(clips, 1);
    EXPECT_EQ(refiner->requests.size(), 1u);
}

// One row of the gate's table: the practice state and hold-off in force, who speaks after the
// wait, and whether the line must get through.
struct GateCase {
    const char* what;
    std::optional<PracticeState> practice;
    // Seconds from now until the hold-off ends; none: no hold-off.
    std::optional<double> holdOff;
    // Seconds the clock moves between setting the hold-off and the speech arriving.
    double wait;
    Speaker speaker;
    bool applied;
};

class LiveSessionMicrophoneGate : public LiveSessionTranscript,
                                  public ::testing::WithParamInterface<GateCase> {};

TEST_P(LiveSessionMicrophoneGate, DropsMicrophoneSpeechWhileTheInterviewerIsAudible) {
    const auto& c = GetParam();
    auto live = makeLive(makeSession());
    live->start(false, std::nullopt);
    LiveSessionProbe::setPractice(*live, c.practice);
    if (c.holdOff) {
        // The hold-off is an absolute time, so it is worked out before the clock advances. With
        // 0.6 and a wait of 0.6 the speech arrives exactly at its end.
        LiveSessionProbe::holdOffMicrophoneUntil(*live, time.now() + *c.holdOff);
    }
    time.advance(c.wait);
    live->ingest({QStringLiteral("i would start with the queue"), true, 0, 2}, c.speaker);
    // A dropped line must leave no trace in either place, and one that passes must reach both.
    EXPECT_EQ(live->state().turns().size(), c.applied ? 1 : 0) << c.what;
    EXPECT_EQ(stored().size(), c.applied ? 1u : 0u) << c.what;
}

// The 0.59 and 0.6 rows pin the edge: speech at the very end of the hold-off already counts. The
// last row still has half a second of hold-off left and passes, because without a practice state
// the hold-off has no effect.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveSessionMicrophoneGate,
    ::testing::Values(GateCase{"interviewer speaking", PracticeState::speaking, {}, 0, Speaker::me, false},
                      GateCase{"within the hold-off", PracticeState::listening, 0.6, 0.59, Speaker::me,
                               false},
                      GateCase{"after the hold-off", PracticeState::listening, 0.6, 0.6, Speaker::me, true},
                      GateCase{"listening", PracticeState::listening, {}, 0, Speaker::me, true},
                      GateCase{"the other side", PracticeState::speaking, {}, 0, Speaker::them, true},
                      GateCase{"outside practice", std::nullopt, 0.6, 0.1, Speaker::me, true}),
    velmo::test::CaseName());

TEST_F(LiveSessionTranscript, ClearingEmptiesTheTranscriptAndKeepsAnswersAndSources) {
    settings.setAutoAnswer(true);
    // Saved before the live session is made, so that it starts with one turn already there.
    // Together with the volatile line below that makes the two turns the test expects before
    // clearing.
    ASSERT_TRUE(database->saveSession(makeSession()));
    ASSERT_TRUE(database->saveSegment(segment("earlier", Speaker::them, 1, 2)));
    AIMessage answer;
    answer.id = QStringLiteral("answer-1");
    answer.sessionID = QStringLiteral("session-1");
    answer.kind = AIMessageKind::answer;
    answer.content = QStringLiteral("An answer");
    answer.status = AIMessageStatus::complete;
    ASSERT_TRUE(database->saveMessage(answer));
    settings.setCaptureSystemAudio(false);
    auto live = makeLive(makeSession());
    live->start(true, std::nullopt);
    time.runPending();
    live->ingest({QStringLiteral("and another thing"), false, 1, 2}, Speaker::me);
    ASSERT_EQ(live->state().turns().size(), 2);

    live->clearTranscript();
    EXPECT_TRUE(live->state().turns().isEmpty());
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(live->state().notice(), QStringLiteral("Transcript cleared"));
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::waiting);
    EXPECT_EQ(live->state().messages().size(), 1);
    EXPECT_EQ(live->state().microphone(), AudioSourceState::on());
    // Clearing leaves the mark at 2, where both of the cleared lines ended, and not at zero.
    EXPECT_EQ(live->answeredThrough(), 2);
    time.advance(3.5);
    EXPECT_EQ(live->state().notice(), std::nullopt);

    // The volatile line went too: the next words start a new transcript.
    live->ingest({QStringLiteral("fresh words"), true, 3, 4}, Speaker::me);
    ASSERT_EQ(live->state().turns().size(), 1);
    EXPECT_EQ(live->state().turns().at(0).text, QStringLiteral("fresh words"));
}

TEST_F(LiveSessionTranscript, UpdatesOfARestartedRecognizerKeepTheirOwnTimesAndAudio) {
    settings.setRefineTranscript(true);
    // With only system audio captured there is one recogniser at a time, so index 0 is the first
    // and index 1 the one that replaces it.
    settings.setCaptureMicrophone(false);
    auto refiner = std::make_shared<ScriptedRefiner>();
    auto live = makeLive(makeSession(), [refiner] { return refiner; });
    live->start(true, std::nullopt);
    time.runPending();
    // The zero point of the first recogniser's times, taken once pending work has started it.
    const double firstBase = time.now();
    auto* first = backend->recognizers.at(0);
    // The stopped recogniser's handler, for a result that comes after its restart.
    const auto late = first->onUpdate;

    first->onUpdate({remark, true, 0.1, 1.5});
    time.runPending();
    ASSERT_EQ(refiner->requests.size(), 1u);
    // The clip reaches 0.3 seconds past the phrase on each side but not below zero: 0.1 to 1.5
    // becomes 0 to 1.8. Further down, 1 to 3 becomes 0.7 to 3.3.
    EXPECT_EQ(refiner->requests[0].wav, QByteArray("recognizer0 0-1.8"));

    // Keeps the two zero points well apart, so a line timed against the wrong recogniser would be
    // seconds off.
    time.advance(10);
    live->setLanguage(QStringLiteral("en-GB"));
    time.runPending();
    const double secondBase = time.now();
    auto* second = backend->recognizers.at(1);
    late({QStringLiteral("that went out on friday as planned"), true, 2, 4});
    second->onUpdate({QStringLiteral("what did you learn from it then"), true, 1, 3});
    time.runPending();

    const auto segments = stored();
    // The late line is kept as well, timed from the recogniser that heard it, and so sorts before
    // the line of the new one.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].startedAt, firstBase + 0.1);
    EXPECT_EQ(segments[1].startedAt, firstBase + 2);
    EXPECT_EQ(segments[1].endedAt, firstBase + 4);
    EXPECT_EQ(segments[2].startedAt, secondBase + 1);
    EXPECT_EQ(segments[2].endedAt, secondBase + 3);
    // The late result is not cut from the new recogniser's audio.
    ASSERT_EQ(refiner->requests.size(), 2u);
    EXPECT_EQ(refiner->requests[1].wav, QByteArray("recognizer1 0.7-3.3"));
}

} // namespace
