#include "../Audio/CaptureTestTools.h"
#include "../Audio/PrivateSoundServer.h"
#include "AI/OpenAICompatibleEngine.h"
#include "Audio/Platform/PulseContext.h"
#include "Live/DeviceAudioBackend.h"
#include "Live/LiveSession.h"
#include "Net/Platform/HttpSession.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Speech/Platform/PocketSphinxRecognizer.h"
#include "Storage/Database.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo::core;
using velmo::test::ScriptedReply;
using velmo::test::TestHttpServer;
using velmo::test::waitUntil;

namespace {

// A live session over real system-audio capture and recognition, end to end: speech played into
// the default sink of a sound server of the test's own, the session's system-audio source with a
// PocketSphinx pipeline (a grammar, since synthetic speech defeats the general language model),
// an in-memory database.
class LiveSessionAudio : public ::testing::Test {
protected:
    LiveSessionAudio() {
        QFile file(dir.filePath(QStringLiteral("questions.gram")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#JSGF V1.0;\ngrammar questions;\npublic <question> = tell me about your last "
                       "project | what is your greatest strength;\n");
        }
        grammar = file.fileName();
        settings.setCaptureMicrophone(false);
        session.id = QStringLiteral("session-1");
        session.languageIdentifier = QStringLiteral("en-US");
        session.saveTranscript = true;
    }

    // Starts the server, the recogniser and a session that answers with `engine` (none: no answers),
    // and waits until its system audio is on.
    std::unique_ptr<LiveSession> startLive(std::shared_ptr<AnswerEngine> engine = nullptr) {
        if (!server.start()) {
            ADD_FAILURE() << "the sound server did not start";
            return nullptr;
        }
        recognizer.emplace(PocketSphinxModelDirectory::system(), grammar);
        PulseContext::Options options;
        options.server = server.address();
        context.emplace(options);
        auto backend = std::make_shared<DeviceAudioBackend>(*context, *recognizer, scheduler);
        LiveSession::Dependencies services{.settings = settings,
                                           .database = database,
                                           .clock = SystemClock::shared(),
                                           .scheduler = scheduler,
                                           .audioBackend = backend};
        if (engine) {
            services.engineProvider = [engine] { return engine; };
        }
        auto live = std::make_unique<LiveSession>(session, std::move(services));
        bool started = false;
        live->start(true, std::nullopt, [&] { started = true; });
        EXPECT_TRUE(waitUntil([&] { return started; }, 20000));
        EXPECT_EQ(live->state().systemAudio(), AudioSourceState::on());
        EXPECT_EQ(live->state().microphone(), AudioSourceState::off());
        return live;
    }

    // Plays flite speech of `text` into the default sink until it has been played.
    void play(const QString& text) {
        const QString clip = capture_test::speechFile(dir.path(), QStringLiteral("them"), text);
        capture_test::Player player(server.address(), QStringLiteral("spk"), clip);
        EXPECT_TRUE(waitUntil([&] { return player.isFinished(); }, 20000));
    }

    void end(LiveSession& live) {
        bool ended = false;
        live.end([&] { ended = true; });
        EXPECT_TRUE(waitUntil([&] { return ended; }, 10000));
    }

    std::vector<TranscriptSegment> storedSegments() {
        auto stored = database->segments(session.id);
        return stored ? *stored : std::vector<TranscriptSegment>{};
    }
    std::vector<AIMessage> storedMessages() {
        auto stored = database->messages(session.id);
        return stored ? *stored : std::vector<AIMessage>{};
    }

    QTemporaryDir dir;
    QString grammar;
    PrivateSoundServer server;
    EventLoopScheduler scheduler;
    std::optional<PocketSphinxRecognizer> recognizer;
    std::optional<PulseContext> context;
    std::shared_ptr<Database> database = Database::inMemory().value();
    AppSettings settings{std::make_shared<InMemoryStore>()};
    Session session;
};

TEST_F(LiveSessionAudio, SpeechOfTheOtherSideIsStoredAsTheirSegment) {
    auto live = startLive();
    ASSERT_TRUE(live);
    const QString sentence = QStringLiteral("tell me about your last project");
    const double playedFrom = SystemClock::shared().now();
    play(sentence);
    const double playedTo = SystemClock::shared().now();
    EXPECT_TRUE(waitUntil([&] { return !storedSegments().empty(); }, 20000));
    end(*live);

    const auto segments = storedSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].speaker, Speaker::them);
    EXPECT_EQ(segments[0].text, sentence);
    // Timed from when the tap first heard audio, not from when it was opened: an idle sink delays
    // the first audio by a second or more, and the speech still ends just before the player does.
    EXPECT_GE(segments[0].startedAt, playedFrom - 0.3);
    EXPECT_LE(segments[0].endedAt, playedTo + 0.5);
    EXPECT_GE(segments[0].endedAt, playedTo - 1.2);
    EXPECT_LT(segments[0].startedAt, segments[0].endedAt);
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::off());
}

// While the sound server is away the source shows the tap's failure; once the server is back on
// the same address, the tap records again by itself and speech is transcribed and stored.
TEST_F(LiveSessionAudio, ASoundServerThatComesBackResumesTheSystemAudioByItself) {
    auto live = startLive();
    ASSERT_TRUE(live);
    ASSERT_TRUE(server.stop());
    EXPECT_TRUE(waitUntil(
        [&] { return live->state().systemAudio().kind() == AudioSourceState::Kind::failed; }, 10000));
    EXPECT_EQ(live->state().systemAudio().errorText(),
              QStringLiteral("Finding the output device failed: no sound server or output device was found"));
    EXPECT_EQ(live->state().microphone(), AudioSourceState::off());

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(waitUntil([&] { return live->state().systemAudio() == AudioSourceState::on(); }, 15000));
    const QString sentence = QStringLiteral("tell me about your last project");
    const double playedFrom = SystemClock::shared().now();
    play(sentence);
    EXPECT_TRUE(waitUntil([&] { return !storedSegments().empty(); }, 20000));
    end(*live);
    const auto segments = storedSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].text, sentence);
    // Timed from when it was heard, the time the server was away left out.
    EXPECT_GE(segments[0].startedAt, playedFrom - 0.3);
}

// A retry while the server is away fails again and leaves nothing waiting; once the server is
// back, the user's retry starts the source.
TEST_F(LiveSessionAudio, ARetryWhileTheServerIsAwayFailsAndALaterOneStartsTheSource) {
    auto live = startLive();
    ASSERT_TRUE(live);
    ASSERT_TRUE(server.stop());
    EXPECT_TRUE(waitUntil(
        [&] { return live->state().systemAudio().kind() == AudioSourceState::Kind::failed; }, 10000));
    bool switched = false;
    live->toggleSystemAudio([&] { switched = true; });
    EXPECT_TRUE(waitUntil([&] { return switched; }, 10000));
    EXPECT_EQ(live->state().systemAudio().kind(), AudioSourceState::Kind::failed);

    ASSERT_TRUE(server.start());
    switched = false;
    live->toggleSystemAudio([&] { switched = true; });
    EXPECT_TRUE(waitUntil([&] { return switched; }, 10000));
    EXPECT_EQ(live->state().systemAudio(), AudioSourceState::on());
    EXPECT_TRUE(settings.captureSystemAudio());
    end(*live);
}

// The whole road of an automatic answer: the question is recognised from the system audio, checked
// after the pause, answered by a model server on this computer (the local test server speaking the
// OpenAI-compatible protocol) and stored complete.
TEST_F(LiveSessionAudio, AQuestionOfTheOtherSideIsAnsweredAutomaticallyAndStored) {
    TestHttpServer modelServer;
    modelServer.setFallback("/v1/models", ScriptedReply::json(200, R"({"data":[{"id":"local-model"}]})"));
    const auto delta = [](const QByteArray& text) {
        return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" + text + "\"}}]}\n\n";
    };
    modelServer.enqueue("/v1/chat/completions",
                        ScriptedReply::eventStream({{delta("My greatest strength"), 0},
                                                    {delta(" is staying calm"), 50},
                                                    {delta(" under pressure."), 50},
                                                    {"data: [DONE]\n\n", 0}}));
    ModelServerConfiguration configuration;
    configuration.baseURL = modelServer.url(QStringLiteral("/v1")).toString();
    configuration.model = QStringLiteral("local-model");
    configuration.contextTokenLimit = 8192;
    auto engine = std::make_shared<OpenAICompatibleEngine>(
        configuration,
        std::make_shared<HttpSession>(HttpSessionConfiguration{&scheduler, &SystemClock::shared()}));
    settings.setAutoAnswer(true);

    auto live = startLive(engine);
    ASSERT_TRUE(live);
    const QString question = QStringLiteral("what is your greatest strength");
    play(question);
    EXPECT_TRUE(waitUntil([&] { return !storedMessages().empty(); }, 30000));
    end(*live);

    const auto messages = storedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, AIMessageKind::answer);
    EXPECT_EQ(messages[0].status, AIMessageStatus::complete);
    EXPECT_EQ(messages[0].content, QStringLiteral("My greatest strength is staying calm under pressure."));
    EXPECT_EQ(messages[0].engineName, QStringLiteral("local-model"));
    ASSERT_EQ(live->state().messages().size(), 1);
    EXPECT_EQ(live->state().messages().at(0), messages[0]);
    const auto requests = modelServer.requests();
    const auto chat = std::find_if(requests.begin(), requests.end(), [](const auto& request) {
        return request.target == "/v1/chat/completions";
    });
    ASSERT_NE(chat, requests.end());
    EXPECT_TRUE(chat->body.contains(question.toUtf8()));
}

} // namespace
