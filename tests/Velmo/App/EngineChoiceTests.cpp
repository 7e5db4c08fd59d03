/*
 * Checks how the app model turns the engine preference, an optional direct key and the sign-in
 * state into an engine, a transcript refiner, a speech synthesizer and an availability report. A
 * test fills the settings, creates an account if it needs one, and then builds the model through
 * modelFor. The availability check runs after a delay, so tests move a manual clock to reach it.
 * The fake engines and the fake account transport hold their requests until the test answers,
 * which lets a test pick the order in which replies arrive.
 */
#include "AppModelFixture.h"

#include <AI/CloudAI.h>
#include <AI/OpenRouter.h>
#include <Speech/OpenRouterTranscriber.h>
#include <Voice/OpenRouterSpeech.h>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using core::EngineAvailability;
using core::EngineChoice;

namespace {

class EngineChoiceTest : public test::AppModelFixture {
protected:
    // Set before any test body runs, so the model and the expected values worked out from
    // config.cloud share one set of endpoints.
    EngineChoiceTest() { config.cloud = core::ServerEndpoints(u"https://cloud.example.com", u"publishable"); }

    // Builds the model for `engine` with the configuration applied, then sets the preference.
    std::unique_ptr<AppModel> modelFor(EngineChoice engine, std::optional<QString> key = std::nullopt) {
        config.engine = engine;
        auto model = makeModel(std::move(key));
        // The clock does not move in here, so a test can count the check's delay from the moment
        // modelFor returns.
        settings.setEngine(engine);
        return model;
    }
};

// Walks each way to an engine and compares the configuration the factory was handed with one built
// independently. A signed-out cloud still yields an engine here, with an empty token; holding the
// user back is the job of needsSignIn and the availability check.
TEST_F(EngineChoiceTest, EachPreferenceBuildsItsEngine) {
    settings.setServerBaseURL(u"http://127.0.0.1:8080/v1"_s);
    settings.setServerModel(u"local-model"_s);
    settings.setOpenRouterModel(u"vendor/model"_s);
    const struct {
        const char* name;
        EngineChoice engine;
        std::optional<QString> key;
        bool signIn;
        // Also none for the server row, whose expected value is taken from the settings inside the
        // loop.
        std::optional<core::ModelServerConfiguration> built; // none: the on-device engine
    } cases[] = {
        {"on device", EngineChoice::onDevice, std::nullopt, false, std::nullopt},
        {"server", EngineChoice::server, std::nullopt, false, std::nullopt},
        {"direct key", EngineChoice::cloud, u"sk-direct"_s, false,
         core::OpenRouter::configuration(u"vendor/model"_s, u"sk-direct"_s,
                                         core::OpenRouter::fallbackAnswerModels)},
        {"signed in", EngineChoice::cloud, std::nullopt, true,
         core::CloudAI::configuration(config.cloud, u"access-1"_s, true)},
        {"signed out", EngineChoice::cloud, std::nullopt, false,
         core::CloudAI::configuration(config.cloud, QString(), true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeAccount(c.signIn ? std::optional(signedIn(u"access-1"_s)) : std::nullopt);
        const auto model = modelFor(c.engine, c.key);
        // The factory is shared by all rows and keeps everything it was asked for. Without this
        // the count of one below would include requests from earlier rows.
        engines->configurations.clear();

        const auto engine = model->makeEngine();

        // The on-device engine comes from a factory method that records no configuration, so it is
        // recognised by its name and by the list staying empty.
        if (c.engine == EngineChoice::onDevice) {
            EXPECT_EQ(engine->name(), u"on-device"_s);
            EXPECT_TRUE(engines->configurations.empty());
            continue;
        }
        ASSERT_EQ(engines->configurations.size(), 1u);
        // For the server row value_or falls back to the configuration the settings give, which
        // carries the address and model set at the top of the test.
        EXPECT_EQ(engines->configurations.front(), c.built.value_or(settings.serverConfiguration(QString())));
    }
}

// The sign-in state has three values: no sign-in model at all, a model without a user, and a model
// with one. For the cloud without a key the first two both need the screen; a direct key or
// another engine makes the state irrelevant.
TEST_F(EngineChoiceTest, OnlyTheCloudWithoutKeyOrSignInNeedsTheSignInScreen) {
    const struct {
        EngineChoice engine;
        std::optional<QString> key;
        std::optional<bool> signedInUser; // none: no sign-in model
        bool needsSignIn;
    } cases[] = {
        {EngineChoice::cloud, std::nullopt, std::nullopt, true},
        {EngineChoice::cloud, std::nullopt, false, true},
        {EngineChoice::cloud, std::nullopt, true, false},
        {EngineChoice::cloud, u"sk-direct"_s, std::nullopt, false},
        {EngineChoice::server, std::nullopt, false, false},
        {EngineChoice::onDevice, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The account is a fixture member and outlives a row. Left in place, the signed-in account
        // of the third row would still be there for the fourth, which is meant to run with a key
        // and no sign-in model.
        account.reset();
        if (c.signedInUser)
            makeAccount(*c.signedInUser ? std::optional(signedIn(u"a"_s)) : std::nullopt);
        const auto model = modelFor(c.engine, c.key);
        EXPECT_EQ(model->needsSignIn(), c.needsSignIn)
            << int(c.engine) << " key " << c.key.has_value() << " account " << c.signedInUser.has_value();
    }
}

// The refiner needs a usable cloud and the correction preference, while the voice needs only the
// cloud. The "no correction" row separates the two: with the same direct key it expects no refiner
// but still a voice. The server and on-device rows have both a key and a sign-in, and must ignore
// them.
TEST_F(EngineChoiceTest, RefinerAndVoiceExistOnlyForAUsableCloud) {
    settings.setTranscriptionModel(u"vendor/transcribe"_s);
    settings.setVoiceName(u"ada"_s);
    const struct {
        const char* name;
        EngineChoice engine;
        bool refine;
        std::optional<QString> key;
        bool signIn;
        std::optional<QString> refinerKey;
        std::optional<QString> voiceKey;
    } cases[] = {
        {"direct key", EngineChoice::cloud, true, u"sk-direct"_s, false, u"sk-direct"_s, u"sk-direct"_s},
        {"signed in", EngineChoice::cloud, true, std::nullopt, true, u"access-1"_s, u"access-1"_s},
        {"signed out", EngineChoice::cloud, true, std::nullopt, false, std::nullopt, std::nullopt},
        {"no correction", EngineChoice::cloud, false, u"sk-direct"_s, false, std::nullopt, u"sk-direct"_s},
        {"server", EngineChoice::server, true, u"sk-direct"_s, true, std::nullopt, std::nullopt},
        {"on device", EngineChoice::onDevice, true, u"sk-direct"_s, true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeAccount(c.signIn ? std::optional(signedIn(u"access-1"_s)) : std::nullopt);
        const auto model = modelFor(c.engine, c.key);
        // Changed after the model was built, so makeRefiner has to read the preference at the time
        // of the call.
        settings.setRefineTranscript(c.refine);

        // The cast gives null both when the model returns nothing and when it returns another
        // type, so an expected key also proves the concrete class.
        const auto refiner = std::dynamic_pointer_cast<core::OpenRouterTranscriber>(model->makeRefiner());
        const auto voice = std::dynamic_pointer_cast<core::OpenRouterSpeech>(model->makeSpeechSynthesizer());

        EXPECT_EQ(refiner ? std::optional(refiner->apiKey()) : std::nullopt, c.refinerKey);
        EXPECT_EQ(voice ? std::optional(voice->apiKey()) : std::nullopt, c.voiceKey);
        // With a direct key the requests go to OpenRouter itself and use the user's own model and
        // voice choices.
        if (c.key && refiner) {
            EXPECT_EQ(refiner->model(), u"vendor/transcribe"_s);
            EXPECT_EQ(refiner->baseURL(), core::OpenRouter::baseURL);
        }
        if (c.key && voice) {
            EXPECT_EQ(voice->voice(), u"ada"_s);
            EXPECT_EQ(voice->model(), core::OpenRouter::voiceModel);
        }
        // Only the signed-in row gets here. Its refiner must use the cloud's address, although it
        // is the same class as the direct one.
        if (!c.key && refiner) {
            EXPECT_EQ(refiner->baseURL(), core::CloudAI::transcriber(config.cloud, u"access-1"_s).baseURL());
        }
    }
}

// Runs once without a sign-in model and once with one that has no user. Both must give the same
// reason, found without building an engine or sending an account request.
TEST_F(EngineChoiceTest, TheCloudWithoutSignInIsReportedWithoutAskingAnEngine) {
    for (const bool withAccount : {false, true}) {
        account.reset();
        if (withAccount)
            makeAccount();
        const auto model = modelFor(EngineChoice::cloud);
        engines->engines.clear();

        // Stops 0.01 short of the delay, where the status must still be unset; the next step of
        // 0.02 passes the delay by 0.01.
        time.advance(AppModel::engineCheckDelay - 0.01);
        EXPECT_FALSE(model->engineStatus());
        time.advance(0.02);

        EXPECT_EQ(model->engineStatus(), EngineAvailability::unavailable(u"Sign in to use TalkZaffo AI."_s));
        EXPECT_TRUE(engines->engines.empty());
        EXPECT_TRUE(accountTransport->exchanges.empty());
    }
}

// Each change restarts the delay. The changes come at 0.1 and 0.4, so at 0.7 only 0.3 has passed
// since the last one and nothing has run. The further 0.11 makes that 0.41, enough for a single
// check of the last choice.
TEST_F(EngineChoiceTest, ABurstOfChangesRunsOneCheckForTheFinalChoice) {
    const auto model = modelFor(EngineChoice::server);
    time.advance(0.1);
    settings.setEngine(EngineChoice::cloud);
    time.advance(0.3);
    settings.setEngine(EngineChoice::onDevice);
    time.advance(0.3);
    EXPECT_TRUE(engines->engines.empty());

    time.advance(0.11);
    ASSERT_EQ(engines->engines.size(), 1u);
    EXPECT_EQ(engines->engines[0]->name(), u"on-device"_s);
    engines->engines[0]->checks.at(0).complete(EngineAvailability::ready());
    EXPECT_EQ(model->engineStatus(), EngineAvailability::ready());
}

TEST_F(EngineChoiceTest, TheCheckFollowsTheModelChoicesButNotTheServerLimits) {
    const auto model = modelFor(EngineChoice::server);
    time.advance(1);
    ASSERT_EQ(engines->engines.size(), 1u);

    // None of these touches the engine preference, which stays on the server. Even the OpenRouter
    // model, which the server does not use, starts a new check.
    const std::function<void()> changes[] = {
        [&] { settings.setOpenRouterModel(u"vendor/other"_s); },
        [&] { settings.setServerModel(u"other"_s); },
        [&] { settings.setServerBaseURL(u"http://127.0.0.1:9/v1"_s); },
    };
    for (const auto& change : changes) {
        const auto before = engines->engines.size();
        change();
        time.advance(1);
        EXPECT_EQ(engines->engines.size(), before + 1);
    }
    settings.setServerContextTokens(9000);
    settings.setServerAcceptsImages(true);
    time.advance(1);
    // One check from the start plus three from the changes; the context size and the image setting
    // added none.
    EXPECT_EQ(engines->engines.size(), 4u);
}

TEST_F(EngineChoiceTest, AnOlderCheckNeverOverwritesANewerOne) {
    const auto model = modelFor(EngineChoice::server);
    time.advance(1);
    settings.setServerModel(u"second"_s);
    time.advance(1);
    ASSERT_EQ(engines->engines.size(), 2u);

    // The reports arrive in reverse: the second engine answers first, then the first one. The late
    // answer must be dropped, or the status would end as "stale".
    engines->engines[1]->checks.at(0).complete(EngineAvailability::ready());
    engines->engines[0]->checks.at(0).complete(EngineAvailability::unavailable(u"stale"_s));

    EXPECT_EQ(model->engineStatus(), EngineAvailability::ready());
}

// Here the cloud check is still waiting for a new token when the user switches engine. The token
// reply that follows must not let the abandoned check replace the on-device result.
TEST_F(EngineChoiceTest, ARenewalThatReturnsAfterASwitchDoesNotPublish) {
    makeAccount(signedIn(u"old"_s, 100));
    const auto model = modelFor(EngineChoice::cloud);
    time.advance(1);
    ASSERT_EQ(accountTransport->to(u"auth/v1/token"_s).size(), 1u);

    settings.setEngine(EngineChoice::onDevice);
    time.advance(1);
    engines->engines.back()->checks.at(0).complete(EngineAvailability::ready());
    test::FakeAccountTransport::reply(accountTransport->to(u"auth/v1/token"_s)[0], 200,
                                      test::FakeAccountTransport::sessionReply(u"new"_s, u"user-1"_s));
    // Reports "stale" through every held check, including any the renewed token might have
    // started, so a result from the old choice would show up in the status.
    for (const auto& engine : engines->engines)
        for (const auto& check : engine->checks)
            check.complete(EngineAvailability::unavailable(u"stale"_s));

    EXPECT_EQ(model->engineStatus(), EngineAvailability::ready());
}

TEST_F(EngineChoiceTest, SigningInChecksTheCloudAgainWithTheNewToken) {
    makeAccount();
    const auto model = modelFor(EngineChoice::cloud);
    time.advance(1);
    ASSERT_EQ(model->engineStatus(), EngineAvailability::unavailable(AppModel::signInReason));
    int accountNotices = 0;
    QObject::connect(model.get(), &AppModel::accountChanged, [&] { ++accountNotices; });

    // The step is set directly, so no request for a code is made and the verify call is the
    // exchange to answer.
    account->setStep(SignInStep::enterCode(u"me@example.com"_s));
    account->verify(u"123456"_s);
    test::FakeAccountTransport::reply(accountTransport->to(u"auth/v1/verify"_s).at(0), 200,
                                      test::FakeAccountTransport::sessionReply(u"fresh"_s, u"user-7"_s));
    // At least one notice is required, not an exact number. The sign-in need changes at once,
    // while the new check still waits for its delay.
    EXPECT_GT(accountNotices, 0);
    EXPECT_FALSE(model->needsSignIn());
    time.advance(1);

    ASSERT_FALSE(engines->configurations.empty());
    EXPECT_EQ(engines->configurations.back(), core::CloudAI::configuration(config.cloud, u"fresh"_s, true));
    engines->engines.back()->checks.at(0).complete(EngineAvailability::ready());
    EXPECT_EQ(model->engineStatus(), EngineAvailability::ready());
}

} // namespace
