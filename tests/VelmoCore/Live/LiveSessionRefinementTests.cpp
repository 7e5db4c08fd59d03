/*
 * Checks how a live session sends finished speech to a transcript refiner and what it does with
 * the replies. Ingesting a final segment makes the session cut a clip and queue a request on the
 * scripted refiner. The test then answers that request by index, or leaves it open, and looks at
 * the turns, the database and the refined count. Ending a session depends on the same requests,
 * because the end callback is held back while one is outstanding. Time moves only through the
 * fixture's clock, so the waits are exact.
 */
#include "CaseName.h"
#include "LiveSessionFixture.h"
#include "LiveSessionProbe.h"
#include "ScriptedRefiner.h"

using namespace velmo::core;
using velmo::test::LiveSessionFixture;
using velmo::test::ScriptedRefiner;

namespace {

// Lower case and without a full stop, so that a revision can differ in case and punctuation alone
// and still count as the same words.
const QString spoken = QStringLiteral("we should ship the release on friday");

class LiveSessionRefinement : public LiveSessionFixture {
protected:
    // Turned on before a session exists; the offer test overrides it in its own body.
    LiveSessionRefinement() { settings.setRefineTranscript(true); }

    // The first callback reads the refiner member when it is called, so a test can swap in null
    // beforehand. The second records the requested range and returns placeholder bytes, which
    // makes the clip list a record of what the session offered for refinement.
    std::unique_ptr<LiveSession> makeRefiningLive(const Session& session) {
        return makeLive(
            session, [this] { return refiner; },
            [this](Speaker speaker, double from, double to) -> std::optional<QByteArray> {
                clips.push_back({speaker, from, to});
                return QByteArray("clip");
            });
    }

    struct Clip {
        Speaker speaker;
        double from;
        double to;
    };

    std::shared_ptr<ScriptedRefiner> refiner = std::make_shared<ScriptedRefiner>();
    std::vector<Clip> clips;
};

TEST_F(LiveSessionRefinement, EndWaitsAtMostSixSecondsForARefinerThatNeverAnswers) {
    auto live = makeRefiningLive(makeSession());
    live->start(false, std::nullopt);
    // The segment starts 0.1 s into the session, so a margin of 0.3 s would reach back to -0.2.
    // The clip is expected to start at 0 instead, while its end is 1.5 + 0.3 = 1.8.
    live->ingest({spoken, true, 0.1, 1.5}, Speaker::them);
    ASSERT_EQ(refiner->requests.size(), 1u);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].speaker, Speaker::them);
    EXPECT_DOUBLE_EQ(clips[0].from, 0);
    EXPECT_DOUBLE_EQ(clips[0].to, 1.8);
    EXPECT_EQ(refiner->requests[0].languageCode, QStringLiteral("en"));

    bool ended = false;
    live->end([&] { ended = true; });
    // Stops just short of the limit: at 5.9 s the session must still be live, and the next 0.1 s
    // completes the six seconds, ends it and stops the refiner once.
    time.advance(5.9);
    EXPECT_FALSE(ended);
    EXPECT_EQ(live->state().session().status, SessionStatus::live);
    time.advance(0.1);
    ASSERT_TRUE(ended);
    EXPECT_EQ(live->state().session().status, SessionStatus::ended);
    EXPECT_EQ(refiner->stopped, 1);

    // A service that still answers afterwards changes nothing.
    refiner->answer(0, QStringLiteral("we should ship the release on Friday."));
    EXPECT_EQ(live->state().turns().at(0).text, spoken);
    EXPECT_EQ(database->segments(QStringLiteral("session-1"))->at(0).text, spoken);
    EXPECT_EQ(live->state().refinedSegments(), 0);
}

TEST_F(LiveSessionRefinement, AnAcceptedRevisionReplacesTheTextAndEndsTheWait) {
    auto live = makeRefiningLive(makeSession());
    live->start(false, std::nullopt);
    live->ingest({spoken, true, 1, 3}, Speaker::them);
    ASSERT_EQ(refiner->requests.size(), 1u);
    bool ended = false;
    live->end([&] { ended = true; });
    time.advance(1);
    EXPECT_FALSE(ended);
    // The reply carries a bracketed sound tag that must not reach the transcript. The remaining
    // words match the spoken ones, so the revision is accepted, and as the last open request it
    // releases the end after one second without stopping the refiner.
    refiner->answer(0, QStringLiteral("[background noise] we should ship the release on Friday."));
    EXPECT_TRUE(ended);
    const QString revised = QStringLiteral("we should ship the release on Friday.");
    EXPECT_EQ(live->state().turns().at(0).text, revised);
    EXPECT_EQ(live->state().refinedSegments(), 1);
    EXPECT_EQ(database->segments(QStringLiteral("session-1"))->at(0).text, revised);
    EXPECT_EQ(refiner->stopped, 0);
}

TEST_F(LiveSessionRefinement, AFailedOrRejectedRevisionChangesNothing) {
    auto live = makeRefiningLive(makeSession());
    live->start(false, std::nullopt);
    live->ingest({spoken, true, 1, 3}, Speaker::them);
    live->ingest({QStringLiteral("and the notes go out on monday"), true, 10, 12}, Speaker::me);
    ASSERT_EQ(refiner->requests.size(), 2u);
    refiner->answer(0,
                    Unexpected{CloudRequest::Failure{CloudSpeechError::network(QStringLiteral("offline"))}});
    // Shares no words with the segment it answers, so it is turned down. A failure and a rejection
    // both settle their requests, which is why the end below completes without the clock being
    // advanced.
    refiner->answer(1, QStringLiteral("completely unrelated"));
    EXPECT_EQ(live->state().refinedSegments(), 0);
    EXPECT_EQ(live->state().turns().at(0).text, spoken);
    bool ended = false;
    live->end([&] { ended = true; });
    time.runPending();
    EXPECT_TRUE(ended);
}

struct OfferCase {
    const char* what;
    bool preference;
    bool service;
    double start;
    double end;
    // Whether a clip is expected to be cut, which the test reads from the number of recorded
    // clips.
    bool sent;
};

class LiveSessionRefinementOffer : public LiveSessionRefinement,
                                   public ::testing::WithParamInterface<OfferCase> {};

TEST_P(LiveSessionRefinementOffer, SendsOnlyLongEnoughSegmentsWithAServiceAndThePreference) {
    const auto& c = GetParam();
    settings.setRefineTranscript(c.preference);
    if (!c.service) {
        refiner = nullptr;
    }
    auto live = makeRefiningLive(makeSession());
    live->start(false, std::nullopt);
    live->ingest({spoken, true, c.start, c.end}, Speaker::me);
    EXPECT_EQ(clips.size(), c.sent ? 1u : 0u) << c.what;
}

// The first two cases sit on either side of the minimum length: 1.79 - 1 = 0.79 s is skipped and
// 1.8 - 1 = 0.8 s is sent. The other two last 3 s, so only the missing preference or service can
// hold them back.
INSTANTIATE_TEST_SUITE_P(Cases, LiveSessionRefinementOffer,
                         ::testing::Values(OfferCase{"0.79 s", true, true, 1, 1.79, false},
                                           OfferCase{"0.8 s", true, true, 1, 1.8, true},
                                           OfferCase{"preference off", false, true, 2, 5, false},
                                           OfferCase{"no service", true, false, 2, 5, false}),
                         velmo::test::CaseName());

TEST_F(LiveSessionRefinement, TheClipReachesAMarginAroundTheSegment) {
    auto live = makeRefiningLive(makeSession());
    live->start(false, std::nullopt);
    live->ingest({spoken, true, 2, 3.5}, Speaker::me);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].speaker, Speaker::me);
    // The margin is 0.3 s on both sides: 2 - 0.3 = 1.7 and 3.5 + 0.3 = 3.8.
    EXPECT_DOUBLE_EQ(clips[0].from, 1.7);
    EXPECT_DOUBLE_EQ(clips[0].to, 3.8);
}

struct ReopenCase {
    const char* what;
    Speaker speaker;
    bool autoAnswer;
    // Seconds after the segment's end; none: no mark.
    std::optional<double> answered;
    std::optional<double> dismissed;
    bool endFirst;
    // Expected dismissed mark, from the segment's end.
    std::optional<double> expectedDismissed;
};

class LiveSessionRefinementReopen : public LiveSessionRefinement,
                                    public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(LiveSessionRefinementReopen, ACorrectedRemarkWithoutAnAnswerCountsAsUnansweredAgain) {
    const auto& c = GetParam();
    settings.setAutoAnswer(c.autoAnswer);
    auto live = makeRefiningLive(makeSession());
    live->start(false, std::nullopt);
    live->ingest({spoken, true, 1, 3}, c.speaker);
    const double end = live->state().turns().at(0).endedAt;
    // Turns an offset from the segment's end into a time on the session's clock and passes a
    // missing mark through as missing.
    const auto at = [end](std::optional<double> offset) {
        return offset ? std::optional<double>(end + *offset) : std::nullopt;
    };
    // The marks go in after the segment and before the reply, so that the reply alone can move
    // them.
    LiveSessionProbe::setMarks(*live, at(c.answered), at(c.dismissed));
    if (c.endFirst) {
        live->end();
    }
    ASSERT_EQ(refiner->requests.size(), 1u);
    refiner->answer(0, QStringLiteral("We should ship the release on Friday."));
    EXPECT_EQ(live->state().refinedSegments(), 1) << c.what;
    ASSERT_EQ(live->dismissedThrough().has_value(), c.expectedDismissed.has_value()) << c.what;
    if (c.expectedDismissed) {
        EXPECT_DOUBLE_EQ(*live->dismissedThrough(), end + *c.expectedDismissed) << c.what;
    }
}

// Where the remark is unanswered, the dismissed mark moves to 0.001 s before the segment's end, so
// the end lies past the mark again. A mark already earlier, such as -1, stays put. It also stays
// when the answered mark reaches the end, automatic answers are off, the words are the user's own
// or the session is ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveSessionRefinementReopen,
    ::testing::Values(ReopenCase{"dismissed, not answered", Speaker::them, true, -5, 0, false, -0.001},
                      ReopenCase{"dismissed later", Speaker::them, true, std::nullopt, 2, false, -0.001},
                      ReopenCase{"dismissed before it", Speaker::them, true, -5, -1, false, -1},
                      ReopenCase{"answered", Speaker::them, true, 0, 0, false, 0},
                      ReopenCase{"automatic answers off", Speaker::them, false, -5, 0, false, 0},
                      ReopenCase{"my own words", Speaker::me, true, -5, 0, false, 0},
                      ReopenCase{"after the end", Speaker::them, true, -5, 0, true, 0}),
    velmo::test::CaseName());

TEST_F(LiveSessionRefinement, TheLanguageCodeIsTheLanguagePart) {
    auto session = makeSession();
    session.languageIdentifier = QStringLiteral("de-DE");
    auto live = makeRefiningLive(session);
    live->start(false, std::nullopt);
    live->ingest({QStringLiteral("wir liefern am freitag aus"), true, 0, 2}, Speaker::them);
    ASSERT_EQ(refiner->requests.size(), 1u);
    EXPECT_EQ(refiner->requests[0].languageCode, QStringLiteral("de"));
}

} // namespace
