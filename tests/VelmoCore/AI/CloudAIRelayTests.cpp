/*
 * Runs the cloud transcriber and voice through real HTTP requests against a local test server that
 * plays the relay. Each test builds its client from the shared endpoints, checks the settings it
 * was given, queues a scripted reply, waits for the asynchronous result and then inspects the one
 * recorded request. The reply has to be queued before the call, and expectRelayRequest() fills the
 * request and body that later checks read.
 */
#include "AI/CloudAI.h"
#include "Net/ConnectionPool.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo::core {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;
using test::TestHttpServer;
using test::waitUntil;
using namespace Qt::StringLiterals;

// The relay's transcriber and voice as a signed-in user gets them, against a relay on this
// computer: the project address is the test server's, so the relay lives below "/functions/v1/ai".
class CloudAIRelayTest : public testing::Test {
protected:
    // Runs pending deleteLater() calls while the server member still exists, since members are
    // destroyed only after this body.
    ~CloudAIRelayTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Spins until the callback has stored a value. On a timeout it records a failure and returns
    // an empty optional, so callers check it before reading.
    template <typename Result> static std::optional<Result> awaited(std::optional<Result>& result) {
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result;
    }

    // One request reached the relay's path, with the access token and the publishable key.
    void expectRelayRequest(const QByteArray& path) {
        // A fatal assertion leaves only this helper, not the test, so request and body then keep
        // their default values.
        ASSERT_EQ(server.requestCount(), 1u);
        request = server.requests()[0];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/project/functions/v1/ai/" + path);
        EXPECT_EQ(request.header("Authorization"), "Bearer access-token");
        EXPECT_EQ(request.header("apikey"), "pk-123");
        // With exceptions turned off, malformed JSON becomes a discarded value and does not throw
        // out of the test.
        body = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
    }

    TestHttpServer server;
    // Built from the server's address, so it has to be declared after the server.
    const ServerEndpoints endpoints{server.url(u"/project/"_s).toString(), u"pk-123"_s};
    RecordedRequest request;
    nlohmann::json body;
};

TEST_F(CloudAIRelayTest, TheTranscriberSendsTheClipToTheRelayAndReturnsItsText) {
    auto transcriber = CloudAI::transcriber(endpoints, u"access-token"_s);
    EXPECT_EQ(transcriber.apiKey(), u"access-token"_s);
    EXPECT_EQ(transcriber.model(), u"google/gemini-3.5-transcribe"_s);
    EXPECT_EQ(transcriber.baseURL(), endpoints.relayURL());
    EXPECT_EQ(transcriber.headers(), CloudAI::headers(endpoints));
    // Compares addresses: the client must use the one shared pool and not an equal pool of its
    // own.
    EXPECT_EQ(&transcriber.pool(), &ConnectionPool::shared());

    server.enqueue("/project/functions/v1/ai/audio/transcriptions",
                   ScriptedReply::json(200, R"({"text":" Tell me about your last project. "})"));
    // The explicit length of 12 keeps the zero bytes, at which a plain C string would end. With
    // the filler the clip is 76 bytes.
    const QByteArray wav = QByteArray("RIFF\0\0\0\0WAVE", 12) + QByteArray(64, '\x10');
    std::optional<TranscriptRefining::Result> result;
    // The handle is kept in a variable so that it lives until the result has arrived.
    auto handle =
        transcriber.transcribe(wav, u"en"_s, [&](TranscriptRefining::Result value) { result = value; });
    const auto done = awaited(result);
    ASSERT_TRUE(done && *done);
    // The scripted text has a space at both ends, so this also checks the trimming.
    EXPECT_EQ(done->value(), u"Tell me about your last project."_s);

    expectRelayRequest("audio/transcriptions");
    // Stops here if the body did not parse, because indexing a discarded value by key would throw.
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body["model"], "google/gemini-3.5-transcribe");
    // The clip travels inside the JSON as base64, so its zero bytes survive.
    EXPECT_EQ(body["input_audio"]["data"], wav.toBase64().toStdString());
    EXPECT_EQ(body["language"], "en");
}

TEST_F(CloudAIRelayTest, TheVoiceAsksTheRelayToSpeakAndReturnsItsAudio) {
    auto speech = CloudAI::speech(endpoints, u"access-token"_s);
    EXPECT_EQ(speech.apiKey(), u"access-token"_s);
    EXPECT_EQ(speech.model(), u"elevenlabs/eleven-flash-v2.5"_s);
    EXPECT_EQ(speech.voice(), u"george"_s);
    EXPECT_EQ(speech.baseURL(), endpoints.relayURL());
    EXPECT_EQ(speech.headers(), CloudAI::headers(endpoints));
    EXPECT_EQ(&speech.pool(), &ConnectionPool::shared());

    const QByteArray pcm(3200, '\x02');
    server.enqueue("/project/functions/v1/ai/audio/speech",
                   ScriptedReply::text(200, pcm, "audio/pcm;rate=16000"));
    std::optional<SpeechSynthesizing::Result> result;
    auto handle =
        speech.synthesize(u"Why this role?"_s, [&](SpeechSynthesizing::Result value) { result = value; });
    const auto done = awaited(result);
    ASSERT_TRUE(done && *done);
    // The sample rate has to match the "rate=16000" in the reply's content type, and the audio
    // bytes come back unchanged.
    EXPECT_EQ(done->value(), (SynthesizedSpeech{pcm, 16000}));

    expectRelayRequest("audio/speech");
    // Compares the whole object, so an added or missing field fails as well as a wrong value.
    EXPECT_EQ(body, nlohmann::json({{"model", "elevenlabs/eleven-flash-v2.5"},
                                    {"input", "Why this role?"},
                                    {"voice", "george"},
                                    {"response_format", "pcm"}}));
}

} // namespace
} // namespace velmo::core
