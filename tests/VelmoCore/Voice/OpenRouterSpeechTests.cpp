/*
 * Drives the speech client against a scripted HTTP server and checks what it sends, what it
 * returns and when it gives up. A fixture test queues replies for one path, then passes text to
 * run(), which turns the event loop and a virtual clock until the callback delivers a result. The
 * test then compares that result, the recorded request or the running request count. Clock, server
 * and session are shared by the clients of one test, so replies must be queued before the call
 * that uses them. Parsing of the sample rate is tested apart, without the network.
 */
#include "Net/ConnectionPool.h"
#include "Net/Platform/HttpSession.h"
#include "Voice/OpenRouterSpeech.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/TestHttpServer.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo::core {
namespace {

using test::ScriptedReply;
using test::TestHttpServer;
using test::VirtualTime;
using test::waitUntil;

TEST(OpenRouterSpeechRateTest, ReadsTheRateParameter) {
    struct Case {
        const char* contentType;
        qint64 rate;
    };
    // The parameter name matches in either case, and blanks around a whole parameter are dropped,
    // but a blank beside the equals sign spoils it. A rate that is absent, zero, negative, not a
    // number or too big for qint64 falls back to 24000. Empty parameters are skipped, so
    // ";;rate=44100;" still gives 44100.
    for (const Case& c :
         {Case{"audio/pcm;rate=16000", 16000}, Case{"audio/pcm; RATE=16000", 16000},
          Case{"audio/L16; rate=22050; channels=1", 22050}, Case{"audio/pcm;\trate=8000 ", 8000},
          Case{"audio/pcm", 24000}, Case{"audio/pcm;rate=0", 24000}, Case{"audio/pcm;rate=-5", 24000},
          Case{"audio/pcm;rate=fast", 24000}, Case{"audio/pcm;rate=", 24000},
          Case{"audio/pcm;rate = 16000", 24000}, Case{"audio/pcm;rate= 16000", 24000},
          Case{"audio/pcm;rate==16000", 24000}, Case{"audio/pcm;=16000", 24000}, Case{"", 24000},
          Case{"audio/pcm;rate=99999999999999999999", 24000}, Case{"audio/pcm;;rate=44100;", 44100}}) {
        EXPECT_EQ(OpenRouterSpeech::sampleRate(QString::fromUtf8(c.contentType)), c.rate) << c.contentType;
    }
}

class OpenRouterSpeechTest : public testing::Test {
protected:
    // This body runs before the members are destroyed, so objects waiting in deleteLater go while
    // the session, server and clock still exist.
    ~OpenRouterSpeechTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    OpenRouterSpeech speech(const QString& voice = QStringLiteral("george")) {
        return OpenRouterSpeech(QStringLiteral("token"), QStringLiteral("elevenlabs/eleven-flash-v2.5"),
                                voice, server.url(QStringLiteral("/functions/v1/ai/")).toString(),
                                {{QStringLiteral("apikey"), QStringLiteral("pub")}}, session);
    }

    // Turns the asynchronous call into a blocking one. The callback writes to a local by
    // reference, and the handle stays in scope for the whole wait.
    SpeechSynthesizing::Result run(OpenRouterSpeech& client, const QString& text) {
        std::optional<SpeechSynthesizing::Result> result;
        auto handle = client.synthesize(text, [&](SpeechSynthesizing::Result value) { result = value; });
        // Retry delays run on the virtual clock, so when no result arrives the clock is pushed on
        // by 0.35. The 40 rounds add at most 14.0 this way, which also bounds a call that never
        // answers.
        for (int step = 0; step < 40 && !result; ++step) {
            if (!waitUntil([&] { return result.has_value(); }, 200, &time)) {
                time.advance(0.35);
            }
        }
        EXPECT_TRUE(result.has_value());
        if (result) {
            return *result;
        }
        // A failed EXPECT does not leave the function, so a value is still needed here.
        return Unexpected{CloudRequest::Failure::cancellation()};
    }

    // Success maps to nullopt, so comparing with an expected error also fails when the call
    // unexpectedly succeeded.
    static std::optional<CloudSpeechError> errorOf(const SpeechSynthesizing::Result& result) {
        return result ? std::nullopt : result.error().error;
    }

    static ScriptedReply audio(QByteArray body, QByteArray contentType) {
        return ScriptedReply::text(200, std::move(body), std::move(contentType));
    }

    const QByteArray path = "/functions/v1/ai/audio/speech";
    // Declared before the session, which is given pointers to it: members are destroyed in reverse
    // order, so the clock goes last.
    VirtualTime time;
    TestHttpServer server;
    std::shared_ptr<HttpSession> session =
        std::make_shared<HttpSession>(HttpSessionConfiguration{&time, &time});
};

TEST_F(OpenRouterSpeechTest, PostsTheTextAndReturnsTheSamplesAtTheirRate) {
    const QByteArray pcm(9600, '\x11');
    server.enqueue(path, audio(pcm, "Audio/PCM; rate=16000"));
    auto client = speech();
    // The outer blanks and the line break must reach the request body unchanged, which the JSON
    // comparison below verifies.
    const QString line = QStringLiteral("  Tell me about yourself.\nTake your time. ");
    const auto result = run(client, line);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), (SynthesizedSpeech{pcm, 16000}));

    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Authorization"), "Bearer token");
    EXPECT_EQ(request.header("apikey"), "pub");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(request.body.begin(), request.body.end()),
              (nlohmann::json{{"model", "elevenlabs/eleven-flash-v2.5"},
                              {"input", line.toStdString()},
                              {"voice", "george"},
                              {"response_format", "pcm"}}));
    EXPECT_EQ(client.makeRequest(line)->timeout, 30.0);
}

TEST_F(OpenRouterSpeechTest, EmptyVoiceBecomesTheDefaultOneSpaceIsKept) {
    // Only an empty voice is replaced; a single space is not trimmed and goes out as given.
    EXPECT_EQ(speech(QString()).voice(), QStringLiteral("george"));
    EXPECT_EQ(speech(QStringLiteral(" ")).voice(), QStringLiteral(" "));
    const auto request = speech(QStringLiteral(" ")).makeRequest(QStringLiteral("hi"));
    ASSERT_TRUE(request);
    EXPECT_EQ(nlohmann::json::parse(request->body.begin(), request->body.end())["voice"], " ");
}

TEST_F(OpenRouterSpeechTest, RefusesRepliesThatAreNotAudio) {
    auto client = speech();
    struct Case {
        QByteArray body;
        QByteArray contentType;
    };
    // The first two bodies are long enough for audio, so the content type alone must refuse them.
    // One byte is less than a 16-bit sample.
    for (const Case& c : {Case{QByteArray(50000, 'a'), "application/json"},
                          Case{QByteArray(50000, 'a'), "application/octet-stream"}, Case{"a", "audio/pcm"},
                          Case{"", "audio/pcm"}}) {
        server.enqueue(path, audio(c.body, c.contentType));
        EXPECT_EQ(errorOf(run(client, QStringLiteral("x"))), CloudSpeechError::invalidResponse())
            << c.contentType.toStdString();
    }
    // Two bytes make one whole sample, the least that is accepted, and a type without a rate
    // yields 24000.
    server.enqueue(path, audio("ab", "audio/pcm"));
    const auto smallest = run(client, QStringLiteral("x"));
    ASSERT_TRUE(smallest);
    EXPECT_EQ(smallest->sampleRate, 24000);
}

TEST_F(OpenRouterSpeechTest, FailedStatusesAndMissingKey) {
    auto client = speech();
    server.enqueue(path, ScriptedReply::json(401, R"({"error":"bad token"})"));
    EXPECT_EQ(errorOf(run(client, QStringLiteral("x"))),
              CloudSpeechError::http(401, QStringLiteral(R"({"error":"bad token"})")));

    // A 503 is tried again: two busy replies and then audio make three requests, which with the
    // single one for the 401 gives 4.
    server.enqueue(path, ScriptedReply::text(503, "busy"));
    server.enqueue(path, ScriptedReply::text(503, "busy"));
    server.enqueue(path, audio("abcd", "audio/pcm"));
    EXPECT_TRUE(run(client, QStringLiteral("x")));
    EXPECT_EQ(server.requestCount(), 4u);

    OpenRouterSpeech keyless(QStringLiteral(""), QStringLiteral("m"), {}, server.url().toString(), {},
                             session);
    // The missing key is reported before anything is sent, so the count stays at 4.
    EXPECT_EQ(errorOf(run(keyless, QStringLiteral("x"))), CloudSpeechError::missingKey());
    EXPECT_EQ(server.requestCount(), 4u);
}

} // namespace
} // namespace velmo::core
