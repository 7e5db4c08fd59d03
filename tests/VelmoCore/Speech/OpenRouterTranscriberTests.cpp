/*
 * Checks a speech-to-text client against a local scripted HTTP server, with the waits between
 * repeats driven by virtual time. Tests queue replies on the server, build a client that shares
 * the fixture's session, and either run a transcription to its result or inspect the request it
 * would send. The recorded requests then show what went over the wire. Replies have to be queued
 * before the run that consumes them, and the request counts add up within a test, since one server
 * serves it from start to end.
 */
#include "Net/ConnectionPool.h"
#include "Net/Platform/HttpSession.h"
#include "Speech/OpenRouterTranscriber.h"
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

class OpenRouterTranscriberTest : public testing::Test {
protected:
    // Objects released with deleteLater are destroyed here, because no event loop runs after the
    // test to do it. The destructor body comes before member destruction, so time, server and
    // session still exist while those objects go.
    ~OpenRouterTranscriberTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An empty model makes the client choose its default. The base address points at the fixture's
    // server, and the headers are sent along with the key.
    OpenRouterTranscriber transcriber(const QString& model = {},
                                      const QString& key = QStringLiteral("sk-test"),
                                      QMap<QString, QString> headers = {}) {
        return OpenRouterTranscriber(key, model, server.url(QStringLiteral("/v1")).toString(),
                                     std::move(headers), session);
    }

    // Runs one transcription to its end; waits between repeats pass in virtual time.
    TranscriptRefining::Result run(OpenRouterTranscriber& client,
                                   const std::optional<QString>& language = {}) {
        std::optional<TranscriptRefining::Result> result;
        // The handle has to stay in scope for the whole loop: dropping it ends the request, and no
        // result would arrive.
        auto handle =
            client.transcribe(wav, language, [&](TranscriptRefining::Result value) { result = value; });
        // Real waiting and virtual time alternate: up to 200 ms for a result, then a jump of 0.35
        // s so that a pending repeat falls due. Forty steps add at most 40 × 0.35 = 14 virtual
        // seconds, so a client that gives no answer fails the test instead of hanging it.
        for (int step = 0; step < 40 && !result; ++step) {
            if (!waitUntil([&] { return result.has_value(); }, 200, &time)) {
                time.advance(0.35);
            }
        }
        EXPECT_TRUE(result.has_value());
        if (result) {
            return *result;
        }
        // The failed expectation above does not stop the function, so a value is still needed
        // here. A cancellation keeps the caller from reading an empty optional.
        return Unexpected{CloudRequest::Failure::cancellation()};
    }

    static nlohmann::json bodyOf(const test::RecordedRequest& request) {
        return nlohmann::json::parse(request.body.begin(), request.body.end());
    }

    // Unwraps two layers: the result must be a failure, and that failure must carry a cloud error,
    // which is optional. If either is absent the expectations fail and a default error is
    // returned, so the caller's comparison can still run.
    static CloudSpeechError errorOf(const TranscriptRefining::Result& result) {
        EXPECT_FALSE(result);
        EXPECT_TRUE(!result && result.error().error);
        return !result && result.error().error ? *result.error().error : CloudSpeechError{};
    }

    // Declared before the session, which keeps pointers to it. Members are destroyed in reverse
    // order, so the clock outlives its user.
    VirtualTime time;
    TestHttpServer server;
    std::shared_ptr<HttpSession> session =
        std::make_shared<HttpSession>(HttpSessionConfiguration{&time, &time});
    // The explicit length 16 is needed because the header holds zero bytes, at which a plain C
    // string would end after "RIFF". With the filler the clip has 3016 bytes; it stands for audio
    // but is not playable, as the server does not look inside.
    QByteArray wav = QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) + QByteArray(3000, '\x7f');
};

// Both the key and the returned text are given surrounding white space, and both are expected
// trimmed.
TEST_F(OpenRouterTranscriberTest, SendsTheClipAsBase64JsonWithKeyAndHeaders) {
    server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(200, R"({"text":"  hello there \n"})"));
    auto client = transcriber(QStringLiteral("google/gemini-3.5-transcribe"), QStringLiteral("  sk-test\n"),
                              {{QStringLiteral("apikey"), QStringLiteral("pub")}});
    const auto result = run(client, QStringLiteral("en"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), QStringLiteral("hello there"));

    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("apikey"), "pub");
    const auto body = bodyOf(request);
    // Comparing the whole object, not single fields, also catches a field that should not be
    // there.
    EXPECT_EQ(body,
              (nlohmann::json{{"model", "google/gemini-3.5-transcribe"},
                              {"input_audio", {{"data", wav.toBase64().toStdString()}, {"format", "wav"}}},
                              {"language", "en"}}));
    // Written compactly, base64 without line breaks.
    EXPECT_FALSE(request.body.contains('\n'));
    // None of the values sent contains a space, so one could come only from formatting between
    // keys and values.
    EXPECT_FALSE(request.body.contains(' '));
}

// A model of spaces alone counts as unset, while any other is kept as given, even with its leading
// space.
TEST_F(OpenRouterTranscriberTest, ModelDefaultsAndLanguageIsLeftOutWhenEmpty) {
    EXPECT_EQ(transcriber(QStringLiteral("   ")).model(), QStringLiteral("google/gemini-3.5-transcribe"));
    EXPECT_EQ(transcriber(QStringLiteral(" elevenlabs/scribe-v2")).model(),
              QStringLiteral(" elevenlabs/scribe-v2"));
    // A missing language and an empty one must both leave the field out, not send it as null or
    // "".
    for (const std::optional<QString>& language : {std::optional<QString>{}, std::optional(QString())}) {
        const auto request = transcriber().makeRequest(wav, language);
        ASSERT_TRUE(request);
        const auto body = nlohmann::json::parse(request->body.begin(), request->body.end());
        EXPECT_FALSE(body.contains("language"));
        EXPECT_EQ(body["model"], "google/gemini-3.5-transcribe");
    }
}

TEST_F(OpenRouterTranscriberTest, BaseAddressIsTrimmedOfSlashesAndBadInputsSendNothing) {
    const OpenRouterTranscriber spaced(QStringLiteral("k"), {},
                                       QStringLiteral("  https://relay.example/ai//  "));
    const auto request = spaced.makeRequest(wav, {});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url.toString(), QStringLiteral("https://relay.example/ai/audio/transcriptions"));
    EXPECT_EQ(request->timeout, 12.0);

    const auto blankKey =
        OpenRouterTranscriber(QStringLiteral(" \n"), {}, QStringLiteral("https://a.example"));
    EXPECT_EQ(blankKey.makeRequest(wav, {}).error(), CloudSpeechError::missingKey());
    // The space in the host and the stray percent signs make an address that cannot be parsed; it
    // is reported as an invalid response before anything is sent.
    const auto badAddress =
        OpenRouterTranscriber(QStringLiteral("k"), {}, QStringLiteral("http://exa mple/%%"));
    EXPECT_EQ(badAddress.makeRequest(wav, {}).error(), CloudSpeechError::invalidResponse());

    // The same missing key, now by way of transcribe: the error arrives through the callback, and
    // the server sees no request.
    auto client = transcriber({}, QStringLiteral("  "));
    EXPECT_EQ(errorOf(run(client)), CloudSpeechError::missingKey());
    EXPECT_EQ(server.requestCount(), 0u);
}

// A 404 makes the client repeat the request with the fallback model, and the caller sees just the
// second answer.
TEST_F(OpenRouterTranscriberTest, FallsBackOnceWhenTheModelIsGone) {
    server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(404, R"({"error":"gone"})"));
    server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(200, R"({"text":"from scribe"})"));
    auto client = transcriber();
    const auto result = run(client, QStringLiteral("hi"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), QStringLiteral("from scribe"));
    ASSERT_EQ(server.requestCount(), 2u);
    auto first = bodyOf(server.requests()[0]);
    auto second = bodyOf(server.requests()[1]);
    EXPECT_EQ(first["model"], "google/gemini-3.5-transcribe");
    EXPECT_EQ(second["model"], "elevenlabs/scribe-v2");
    // With the model removed, the rest must match, which shows that the audio and the language
    // "hi" are carried over to the second request.
    first.erase("model");
    second.erase("model");
    EXPECT_EQ(first, second);

    // A second 404 is the answer.
    server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(404, "first"));
    server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(404, "second"));
    // The error holds the body of the fallback's reply, not of the first one. The count goes from
    // 2 to 4, so no third model is tried.
    EXPECT_EQ(errorOf(run(client)), CloudSpeechError::http(404, QStringLiteral("second")));
    EXPECT_EQ(server.requestCount(), 4u);
}

// A client that already uses the fallback model has nothing to fall back to, so its 404 is final
// after one request. The 400 says "not found" about a file without mentioning a model, and so is
// an ordinary failure.
TEST_F(OpenRouterTranscriberTest, NoFallBackFromTheFallBackModelOrForOtherFailures) {
    server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(404, "nope"));
    auto scribe = transcriber(QStringLiteral("elevenlabs/scribe-v2"));
    EXPECT_EQ(errorOf(run(scribe)), CloudSpeechError::http(404, QStringLiteral("nope")));
    EXPECT_EQ(server.requestCount(), 1u);

    server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(400, R"({"error":"file not found"})"));
    auto client = transcriber();
    EXPECT_EQ(errorOf(run(client)).status, 400);
    EXPECT_EQ(server.requestCount(), 2u);
}

// A 404 is enough whatever its body. For other statuses the text decides, without regard to case:
// a bare "not found" on a 400 is too vague, and "model not found" on a 422 does not count,
// although a 500 with "no longer available" does.
TEST_F(OpenRouterTranscriberTest, WhatCountsAsAGoneModel) {
    struct Case {
        int status;
        const char* body;
        bool gone;
    };
    for (const Case& c :
         {Case{404, "", true}, Case{400, "Model XYZ Not Found", true}, Case{400, "not found", false},
          Case{422, "model not found", false}, Case{500, "This model is No Longer Available", true},
          Case{400, "not a valid model ID", true}, Case{401, "invalid key", false}}) {
        EXPECT_EQ(OpenRouterTranscriber::isModelGone(c.status, QString::fromUtf8(c.body)), c.gone)
            << c.status << " " << c.body;
    }
}

// A text of white space alone is a success with an empty string, as when nothing was said, and not
// an error.
TEST_F(OpenRouterTranscriberTest, RepliesThatAreNotATextAndLongErrorBodies) {
    server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(200, R"({"text":" \n\t "})"));
    auto client = transcriber();
    auto blank = run(client);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank.value(), QString());

    // A text of the wrong type, JSON that is not an object, and a body that is not JSON at all.
    for (const QByteArray& body : {QByteArray(R"({"text":5})"), QByteArray("[]"), QByteArray("not json")}) {
        server.enqueue("/v1/audio/transcriptions", ScriptedReply::json(200, body));
        EXPECT_EQ(errorOf(run(client)), CloudSpeechError::invalidResponse()) << body.toStdString();
    }

    // The page is 5006 bytes long and the error keeps its first 600: "<html>" and 594 times "x".
    const QByteArray html = "<html>" + QByteArray(5000, 'x');
    // A standing reply is used in place of queued ones because the client repeats after a 500 and
    // every try needs an answer.
    server.setFallback("/v1/audio/transcriptions", ScriptedReply::text(500, html, "text/html"));
    const std::size_t before = server.requestCount();
    const auto error = errorOf(run(client));
    EXPECT_EQ(error, CloudSpeechError::http(500, QString::fromUtf8(html.left(600))));
    // The first try and two repeats.
    EXPECT_EQ(server.requestCount() - before, 3u);
}

// The reply is held back before its head, so the request is still open when the handle goes out of
// scope.
TEST_F(OpenRouterTranscriberTest, DroppingTheHandleEndsTheRequestWithoutAnswer) {
    ScriptedReply stalled = ScriptedReply::json(200, R"({"text":"late"})");
    stalled.stallBeforeHead = true;
    server.enqueue("/v1/audio/transcriptions", stalled);
    auto client = transcriber();
    bool answered = false;
    {
        auto handle = client.transcribe(wav, {}, [&](TranscriptRefining::Result) { answered = true; });
        // The handle may go only after the server has the request; otherwise the test could pass
        // without a request in flight.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    }
    // The late answer is let go after the handle's end. The condition below is never true, so the
    // wait simply runs events for 100 ms and gives a wrong callback the chance to show itself.
    server.releaseStalled();
    waitUntil([] { return false; }, 100, &time);
    EXPECT_FALSE(answered);
    // The dropped request must also give its place in the pool back.
    EXPECT_EQ(client.pool().inFlight(), 0);
}

} // namespace
} // namespace velmo::core
