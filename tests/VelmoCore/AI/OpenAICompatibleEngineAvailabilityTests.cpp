/*
 * Checks how OpenAICompatibleEngine reports its availability and lists models, using a local HTTP
 * server with scripted replies. The helpers build an engine for a configuration, start one
 * operation and wait for its callback. A configuration with a validation path is checked at that
 * address, and one without is checked by fetching the model list. Requests really travel to the
 * server while the session's clock is virtual, so tests pass the time limits by advancing the
 * clock once a request has arrived.
 */
#include "AI/OpenAICompatibleEngine.h"
#include "Net/ConnectionPool.h"
#include "Net/Platform/HttpSession.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/TestHttpServer.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using test::ScriptedReply;
using test::TestHttpServer;
using test::VirtualTime;
using test::waitUntil;
using namespace Qt::StringLiterals;

class OpenAICompatibleEngineAvailabilityTest : public testing::Test {
protected:
    // Destroys objects handed to deleteLater while the clock and the server still exist, since
    // this body runs before the members are destroyed.
    ~OpenAICompatibleEngineAvailabilityTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Sets no key and no validation path, which makes the availability check ask for the model
    // list.
    ModelServerConfiguration local() const {
        ModelServerConfiguration made;
        made.baseURL = server.url(u"/v1/"_s).toString();
        made.model = u"llama3.2"_s;
        return made;
    }

    // A configuration whose key is proved at "key", as the router's and the relay's are.
    ModelServerConfiguration keyed(const QString& key = u"sk-or-1"_s) const {
        ModelServerConfiguration made = local();
        made.apiKey = key;
        made.requiresKey = true;
        made.validationPath = u"key"_s;
        made.extraHeaders = QMap<QString, QString>{{u"apikey"_s, u"publishable"_s}};
        return made;
    }

    // Gives each engine its own session, so no connection or timer carries over from one check to
    // the next.
    OpenAICompatibleEngine engine(const ModelServerConfiguration& configuration) {
        return OpenAICompatibleEngine(configuration,
                                      std::make_shared<HttpSession>(HttpSessionConfiguration{&time, &time}));
    }

    std::optional<EngineAvailability> check(const ModelServerConfiguration& configuration) {
        auto checked = engine(configuration);
        std::optional<EngineAvailability> result;
        const Timer handle = checked.availability([&](EngineAvailability value) { result = value; });
        // The result of the wait is not tested here. If it runs out, the optional stays empty and
        // the caller's ASSERT_TRUE catches it.
        waitUntil([&] { return result.has_value(); }, 10000, &time);
        // Once the outcome is reported, the pool may not have a request still running.
        EXPECT_EQ(checked.pool().inFlight(), 0);
        return result;
    }

    // Two layers: an empty optional means nothing was reported, while the Expected inside holds
    // either the list or the error. Callers therefore assert twice before reading a value.
    std::optional<Expected<QStringList, AnswerEngineError>>
    models(const ModelServerConfiguration& configuration) {
        auto listed = engine(configuration);
        std::optional<Expected<QStringList, AnswerEngineError>> result;
        const RequestHandle handle = listed.listModels([&](auto value) { result = value; });
        waitUntil([&] { return result.has_value(); }, 10000, &time);
        return result;
    }

    VirtualTime time;
    TestHttpServer server;
};

TEST_F(OpenAICompatibleEngineAvailabilityTest, ChecksTheConfigurationFirstInOrderWithoutARequest) {
    struct Case {
        ModelServerConfiguration configuration;
        QString reason;
    };
    // The first configuration lacks a model as well as a scheme, yet only the address is reported,
    // so the address is checked before the model. The message quotes the address as typed,
    // including its spaces.
    ModelServerConfiguration noScheme = keyed(u""_s);
    noScheme.baseURL = u" localhost:11434/v1 "_s;
    noScheme.model.clear();
    ModelServerConfiguration noModel = keyed(u""_s);
    noModel.model.clear();
    noModel.modelSetting = u"SERVER_MODEL in ~/.config/talkzaffo/config.env"_s;
    // A key made only of white space counts as no key.
    ModelServerConfiguration noKey = keyed(u" \n\t"_s);
    const std::vector<Case> cases{
        {noScheme, u"\" localhost:11434/v1 \" is not a valid server address."_s},
        {noModel, u"No model is set for the server (SERVER_MODEL in ~/.config/talkzaffo/config.env)."_s},
        {noKey, u"There is no API key for the answer service on this computer."_s},
    };
    for (const auto& [configuration, reason] : cases) {
        const auto result = check(configuration);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, EngineAvailability::unavailable(reason));
    }
    // Counted after the loop, so it covers all three configurations: a fault found locally costs
    // no request.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(OpenAICompatibleEngineAvailabilityTest, AServerWithoutAKeyCheckIsReadyWhenItListsItsModels) {
    server.enqueue("/v1/models", ScriptedReply::json(200, R"({"object":"list","data":[]})"));
    // A model name made of spaces does not stop this check, and the list in the reply is empty. A
    // well-formed list is enough to be ready, whether or not it names the model.
    ModelServerConfiguration blanks = local();
    blanks.model = u"   "_s;
    const auto result = check(blanks);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, EngineAvailability::ready());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/v1/models");
    EXPECT_TRUE(requests[0].header("Authorization").isEmpty());
}

TEST_F(OpenAICompatibleEngineAvailabilityTest, AnAcceptedKeyIsReadyWhateverTheBodyAndModelsAreNotAsked) {
    server.enqueue("/v1/key", ScriptedReply::text(200, ""));
    // The spaces and the line break around the key are trimmed before it goes into the header, as
    // the expected "Bearer sk-or-1" shows.
    const auto result = check(keyed(u"  sk-or-1\n"_s));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, EngineAvailability::ready());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/v1/key");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-or-1");
    EXPECT_EQ(requests[0].header("apikey"), "publishable");
    EXPECT_TRUE(requests[0].body.isEmpty());
}

TEST_F(OpenAICompatibleEngineAvailabilityTest, AKeyCheckReportsWhyTheServerSaidNo) {
    struct Case {
        ScriptedReply reply;
        QString reason;
    };
    // A 401 with an error code and message is reported in the server's own words. The HTML page
    // and the error without a code get the fixed sentence about the key. Any other failure names
    // the status and the trimmed body, so "  database down \n" becomes "HTTP 500: database down".
    const std::vector<Case> cases{
        {ScriptedReply::json(401,
                             R"({"error":{"code":"token_expired","message":"Your session has expired."}})"),
         u"Your session has expired."_s},
        {ScriptedReply::text(403, "<html><body>Forbidden</body></html>", "text/html"),
         u"The API key was not accepted by the answer service."_s},
        {ScriptedReply::text(401, R"({"error":{"message":"no code"}})"),
         u"The API key was not accepted by the answer service."_s},
        {ScriptedReply::text(500, "  database down \n"),
         u"The model server returned HTTP 500: database down"_s},
    };
    for (const auto& [reply, reason] : cases) {
        server.enqueue("/v1/key", reply);
        const auto result = check(keyed());
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, EngineAvailability::unavailable(reason));
    }
}

TEST_F(OpenAICompatibleEngineAvailabilityTest,
       ASilentServerTimesOutAfterEightSecondsForTheKeyAndSixForModels) {
    ScriptedReply silent = ScriptedReply::text(200, "");
    silent.stallBeforeHead = true;
    // A fallback and not a queued reply, because each check sends two requests and both have to
    // stall.
    server.setFallback("/v1/key", silent);
    server.setFallback("/v1/models", silent);
    const auto timedOut =
        EngineAvailability::unavailable(AnswerEngineError::network(HttpError::timedOut()).description());

    // The server's count keeps growing over both passes, so each pass measures from the requests
    // already sent: 0 for the first, 2 for the second.
    std::size_t sent = 0;
    for (const auto& [configuration, limit] :
         {std::pair{keyed(), OpenAICompatibleEngine::keyCheckTimeout},
          std::pair{local(), OpenAICompatibleEngine::modelListTimeout}}) {
        auto checked = engine(configuration);
        std::optional<EngineAvailability> result;
        const Timer handle = checked.availability([&](EngineAvailability value) { result = value; });
        // The clock moves only after the request has arrived, so the limit is measured on a
        // request that is under way.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == sent + 1; }, 10000, &time));
        time.advance(limit - 0.1);
        // The condition never holds, so this only gives the event loop a short while in which an
        // early retry would show itself.
        waitUntil([] { return false; }, 100, &time);
        EXPECT_EQ(server.requestCount(), sent + 1);
        // The pool tries once more on a fresh session after a time-out.
        time.advance(0.1);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == sent + 2; }, 10000, &time));
        // The second attempt gets the full limit again. With eight seconds for the key, a silent
        // server is reported after 16 seconds of virtual time.
        time.advance(limit);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000, &time));
        EXPECT_EQ(*result, timedOut);
        sent += 2;
    }
}

TEST_F(OpenAICompatibleEngineAvailabilityTest, AModelListThatIsNotOneReportsTheDecodingFailure) {
    // Four ways to miss the expected shape: no data field, an entry without an id, data that is an
    // object, and text that is not JSON. The status is 200 each time, so only decoding can fail.
    for (const QByteArray& body :
         {QByteArray(R"({"object":"list"})"), QByteArray(R"({"data":[{"name":"x"}]})"),
          QByteArray(R"({"data":{"id":"x"}})"), QByteArray("<html>")}) {
        server.enqueue("/v1/models", ScriptedReply::json(200, body));
        const auto result = check(local());
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->isReady());
        // Only the start is compared, because the rest is the detail of the particular decoding
        // failure.
        EXPECT_TRUE(result->reason().startsWith(u"Could not reach the model server: "_s))
            << result->reason().toStdString();
    }
}

TEST_F(OpenAICompatibleEngineAvailabilityTest, ListsModelsInAscendingOrderKeepingDuplicates) {
    server.enqueue("/v1/models",
                   ScriptedReply::json(200, R"({"data":[{"id":"qwen2.5","owned_by":"me"},{"id":"gemma3"},)"
                                            R"({"id":"llama3.2"},{"id":"gemma3"}]})"));
    const auto result = models(local());
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result);
    EXPECT_EQ(result->value(), QStringList({u"gemma3"_s, u"gemma3"_s, u"llama3.2"_s, u"qwen2.5"_s}));

    // The error keeps the first 2000 of the 3000 characters, so a large error page does not end up
    // whole in a message.
    server.enqueue("/v1/models", ScriptedReply::text(404, QByteArray(3000, 'n')));
    const auto failed = models(local());
    ASSERT_TRUE(failed);
    ASSERT_FALSE(*failed);
    EXPECT_EQ(failed->error(), AnswerEngineError::http(404, QString(2000, u'n')));

    ModelServerConfiguration nowhere = local();
    // Having a scheme is not enough: this one names no web server, and the error quotes the
    // address as configured.
    nowhere.baseURL = u"mailto:someone"_s;
    const auto invalid = models(nowhere);
    ASSERT_TRUE(invalid);
    ASSERT_FALSE(*invalid);
    EXPECT_EQ(invalid->error(), AnswerEngineError::invalidEndpoint(u"mailto:someone"_s));
}

TEST_F(OpenAICompatibleEngineAvailabilityTest, CancellingACheckDropsItsReport) {
    ScriptedReply silent = ScriptedReply::text(200, "");
    silent.stallBeforeHead = true;
    server.setFallback("/v1/key", silent);
    auto checked = engine(keyed());
    bool reported = false;
    Timer handle = checked.availability([&](EngineAvailability) { reported = true; });
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    EXPECT_TRUE(handle.isPending());
    handle.cancel();
    // Checked without waiting: cancelling must free the pool's place at once. The server notices
    // the dropped connection only later, so that check waits.
    EXPECT_EQ(checked.pool().inFlight(), 0);
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }, 10000, &time));
    // Well past the eight-second key limit, so a time-out that was still armed would have fired by
    // now.
    time.advance(20);
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace velmo::core
