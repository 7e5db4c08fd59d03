#include "LiveSessionFixture.h"
#include "ScriptedRefiner.h"

using namespace velmo::core;
using velmo::test::LiveSessionFixture;
using velmo::test::ScriptedRefiner;

namespace {

const QString spoken = QStringLiteral("we should ship the release on friday");

class LiveSessionRefinement : public LiveSessionFixture {
protected:
    LiveSessionRefinement() { settings.setRefineTranscript(true); }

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
    live->ingest({spoken, true, 0.1, 1.5}, Speaker::them);
    ASSERT_EQ(refiner->requests.size(), 1u);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].speaker, Speaker::them);
    EXPECT_DOUBLE_EQ(clips[0].from, 0);
    EXPECT_DOUBLE_EQ(clips[0].to, 1.8);
    EXPECT_EQ(refiner->requests[0].languageCode, QStringLiteral("en"));

    bool ended = false;
    live->end([&] { ended = true; });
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

INSTANTIATE_TEST_SUITE_P(Cases, LiveSessionRefinementOffer,
                         ::testing::Values(OfferCase{"0.79 s", true, true, 1, 1.79, false},
                                           OfferCase{"0.8 s", true, true, 1, 1.8, true},
                                           OfferCase{"preference off", false, true, 2, 5, false},
                                           OfferCase{"no service", true, false, 2, 5, false}));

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
