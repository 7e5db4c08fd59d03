/*
 * Runs the engine against scripted HTTP servers on loopback addresses, with a virtual clock behind
 * the HTTP session, and checks what reaches the consumer and what reaches the server. A test
 * queues its replies first, then starts an answer, whose callbacks fill an Answer while the wait
 * helpers run until a condition holds. Where a delay matters, the test waits until it is scheduled
 * and then advances the clock by hand, since time moved earlier would not count towards it. The
 * parameterised suite at the end sends many shapes of reply through the same fixture, one request
 * each.
 */
#include "AI/AnswerStreamFeed.h"
#include "AI/ChatCompletionStream.h"
#include "AI/OpenAICompatibleEngine.h"
#include "Net/ConnectionPool.h"
#include "Net/Platform/HttpSession.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/TestHttpServer.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo::core {

// Failure messages show how an answer ended instead of its bytes.
void PrintTo(const AnswerStream::End& end, std::ostream* out) {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added.
    switch (end.kind) {
    case AnswerStream::End::Kind::completed:
        *out << "completed";
        return;
    case AnswerStream::End::Kind::cancelled:
        *out << "cancelled";
        return;
    // Only this branch reads the error: it is dereferenced without a check, so a failed end must
    // carry one.
    case AnswerStream::End::Kind::failed:
        *out << "failed (kind " << static_cast<int>(end.error->kind())
             << "): " << end.error->description().toStdString();
        return;
    }
}

namespace {

using nlohmann::json;
using test::ScriptedReply;
using test::TestHttpServer;
using test::VirtualTime;
using test::waitUntil;
using namespace Qt::StringLiterals;

// The configurations below give a base address ending in "/v1"; the engine has to append the rest
// to arrive at this path.
const QByteArray chatPath = "/v1/chat/completions";
// A loopback address that, unlike 127.0.0.1, the engine does not take for this computer: the test
// server there stands for a server elsewhere.
const QByteArray elsewhere = "127.0.0.2";

QByteArray delta(const QByteArray& text) {
    return "data: {\"id\":\"c1\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" + text + "\"}}]}\n\n";
}

// The end of a whole streamed answer.
const QByteArray done = "data: [DONE]\n\n";

// Each entry becomes a chunk of its own with no delay before it. No line breaks are added, so
// every entry must bring the ones it needs, including the blank line that ends an event.
ScriptedReply events(std::vector<QByteArray> lines) {
    std::vector<ScriptedReply::Chunk> chunks;
    for (auto& line : lines) {
        chunks.push_back({std::move(line), 0});
    }
    return ScriptedReply::eventStream(std::move(chunks));
}

// Takes the reply by value and changes only when it starts: the server accepts the request and
// then sends not even a status line.
ScriptedReply stalled(ScriptedReply reply) {
    reply.stallBeforeHead = true;
    return reply;
}

// Parsing throws on a body that is not JSON, which fails the running test.
json bodyOf(const test::RecordedRequest& request) {
    return json::parse(request.body.toStdString());
}

// What one answer delivered to its consumer.
struct Answer {
    // One entry for each call of the piece callback, so a test can check how the text was divided
    // and not just what it says.
    QStringList pieces;
    // Empty until the engine reports an end, and still empty after the consumer cancels, so
    // waiting for it is only useful on answers that are left to run.
    std::optional<AnswerStream::End> end;
    // Declared last and so destroyed first, while the members that the callbacks write to still
    // exist.
    AnswerStream stream;

    QString text() const { return pieces.join(QString()); }
    // Compares the kind alone, for failures whose exact detail a test does not want to pin down.
    bool failedWith(AnswerEngineError::Kind kind) const {
        return end && end->kind == AnswerStream::End::Kind::failed && end->error->kind() == kind;
    }
};

class OpenAICompatibleEngineTest : public testing::Test {
protected:
    // Objects released with deleteLater() normally wait for an event loop. Delivering those events
    // here destroys them while the clock and the servers, which are members, are still alive, and
    // keeps them from leaking into the next test.
    ~OpenAICompatibleEngineTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each test run has models of its own: the reasoning memory lasts for the process.
    QString model(const QString& suffix = {}) const {
        // The run number keeps names apart even when a test is repeated in one process: the second
        // fixture made gives, for instance, "LeavesOutWhatIsNotConfigured-2". Without it, a
        // reasoning effort refused in one run would change the first request of the next.
        return QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()) + u'-' +
               QString::number(run) + suffix;
    }

    ModelServerConfiguration configuration() const { return configuration(server); }

    ModelServerConfiguration configuration(const TestHttpServer& target) const {
        ModelServerConfiguration made;
        // The server supplies the address, so the port is not fixed here and must be read from the
        // server that will answer.
        made.baseURL = target.url(u"/v1"_s).toString();
        made.model = model();
        made.contextTokenLimit = 8192;
        return made;
    }

    OpenAICompatibleEngine engine(const ModelServerConfiguration& configuration) {
        // The clock is passed for both parts of the session configuration, so the engine's waits
        // and time-outs move only with the fixture's time. The session keeps a pointer to it:
        // engines must be locals of a test, gone before the fixture is.
        return OpenAICompatibleEngine(configuration,
                                      std::make_shared<HttpSession>(HttpSessionConfiguration{&time, &time}));
    }

    // Static because it is the default argument of ask(), where a non-static member function
    // cannot be called. The temperature 0.25 is exact in binary, so it survives the trip through
    // JSON and compares equal.
    static AnswerRequest question() {
        return {.instructions = u"Answer in one line."_s,
                .prompt = u"What is two plus two?"_s,
                .imageJPEG = std::nullopt,
                .maxResponseTokens = 300,
                .temperature = 0.25};
    }

    std::unique_ptr<Answer> ask(OpenAICompatibleEngine& engine, const AnswerRequest& request = question()) {
        // The answer lives on the heap because the callbacks hold its plain address, which must
        // not change when the pointer is returned. The caller has to keep it for as long as the
        // stream may still call back.
        auto answer = std::make_unique<Answer>();
        Answer* raw = answer.get();
        answer->stream =
            engine.streamAnswer(request, {[raw](const QString& piece) { raw->pieces.append(piece); },
                                          [raw](const AnswerStream::End& end) { raw->end = end; }});
        return answer;
    }

    // Returns false when the end does not come in time. Callers assert on it before they read the
    // end, because dereferencing an empty optional is undefined.
    bool finished(const Answer& answer, int timeoutMs = 20000) {
        return waitUntil([&] { return answer.end.has_value(); }, timeoutMs, &time);
    }

    // Waits until the engine has scheduled a wait of `delay` seconds.
    bool scheduled(double delay) {
        // Looks through the recorded delays for exactly this double, so pass the same literal or
        // constant as the engine uses. Delays recorded earlier in the test count too: the result
        // does not show that the wait is still pending.
        return waitUntil(
            [&] {
                const auto& delays = time.scheduledDelays();
                return std::find(delays.begin(), delays.end(), delay) != delays.end();
            },
            10000, &time);
    }

    // A server that the engine treats as one elsewhere on the network.
    TestHttpServer& remote() {
        // Created on first use, so tests that need only the local server do not open a second
        // address. Later calls return the same server with its queue and its counts.
        if (!remote_) {
            remote_ = std::make_unique<TestHttpServer>(elsewhere);
        }
        return *remote_;
    }

    // Shared by all fixtures in the process. Each test gets a new fixture, whose initialiser below
    // takes the next number, starting at 1.
    static inline int runs = 0;
    const int run = ++runs;
    VirtualTime time;
    TestHttpServer server;
    std::unique_ptr<TestHttpServer> remote_;
};

TEST_F(OpenAICompatibleEngineTest, StreamsEachPieceAndSendsTheRequestAsConfigured) {
    server.enqueue(chatPath, events({delta("Four"), delta(", "), delta("obviously."), "data: [DONE]\n\n"}));
    ModelServerConfiguration settings = configuration();
    // Blanks, a line break and extra slashes around the address must not reach the request: the
    // target checked below is still the plain path, without doubled slashes.
    settings.baseURL = u"  "_s + settings.baseURL + u"///\n"_s;
    settings.apiKey = u"  sk-test-1 \n"_s;
    settings.acceptsImages = true;
    settings.reasoningEffort = u"minimal"_s;
    // A floor for the reply length: the question asks for 300 tokens, and the larger 2000 is what
    // must be sent.
    settings.minimumResponseTokens = 2000;
    // The configured model has to lead the list that is sent, and its own repeats are dropped,
    // while other repeats stay: M, b, M, c, b becomes M, b, c, b.
    settings.fallbackModels = {model(), u"router/b"_s, model(), u"router/c"_s, u"router/b"_s};
    settings.extraHeaders = QMap<QString, QString>{{u"apikey"_s, u"publishable"_s}};
    auto sender = engine(settings);
    AnswerRequest request = question();
    // The length is given with the bytes. Eight bytes encode to twelve base64 characters, the last
    // of them "=", which is the tail of the data URL expected below.
    request.imageJPEG = QByteArray("\xff\xd8\xff\xe0jpeg", 8);

    const auto answer = ask(sender, request);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->pieces, QStringList({u"Four"_s, u", "_s, u"obviously."_s}));
    EXPECT_EQ(answer->end, AnswerStream::End::completed());
    // The slot taken for the request must be back in the pool by the time the end is reported; a
    // slot kept here would count against later answers.
    EXPECT_EQ(sender.pool().inFlight(), 0);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests.front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, chatPath);
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Accept"), "text/event-stream");
    EXPECT_EQ(sent.header("Authorization"), "Bearer sk-test-1");
    EXPECT_EQ(sent.header("apikey"), "publishable");
    // In this notation a list made up only of pairs that start with a string becomes an object and
    // any other list an array, so the number of braces matters. Order of keys does not.
    const json expected = {
        {"model", model().toStdString()},
        {"stream", true},
        {"temperature", 0.25},
        {"max_tokens", 2000},
        {"messages",
         {{{"role", "system"}, {"content", "Answer in one line."}},
          {{"role", "user"},
           {"content",
            {{{"type", "text"}, {"text", "What is two plus two?"}},
             {{"type", "image_url"}, {"image_url", {{"url", "data:image/jpeg;base64,/9j/4GpwZWc="}}}}}}}}},
        {"reasoning", {{"effort", "minimal"}}},
        {"models", {model().toStdString(), "router/b", "router/c", "router/b"}},
    };
    // Comparing the whole body also catches a field that was sent without being configured.
    EXPECT_EQ(bodyOf(sent), expected);
}

TEST_F(OpenAICompatibleEngineTest, LeavesOutWhatIsNotConfigured) {
    // The fallback answers whenever no queued reply is left for the path, so the number of
    // requests does not matter here.
    server.setFallback(chatPath, events({delta("ok"), done}));
    ModelServerConfiguration settings = configuration();
    // A key of nothing but white space counts as no key. Sending it would produce a bearer header
    // with an empty token.
    settings.apiKey = u" \t\n"_s;
    // With its own name taken out, this list has nothing to fall back to, so the field must be
    // left out rather than sent with a single entry.
    settings.fallbackModels = {model()};
    auto sender = engine(settings);
    AnswerRequest request = question();
    // An image for a model that takes none is dropped.
    request.imageJPEG = QByteArray("jpeg");

    const auto answer = ask(sender, request);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->end, AnswerStream::End::completed());
    const auto sent = server.requests().front();
    // Header names are not case-sensitive, so the search must not be either, or a differently
    // written name would slip past.
    EXPECT_FALSE(std::any_of(sent.headers.begin(), sent.headers.end(), [](const auto& field) {
        return field.first.compare("Authorization", Qt::CaseInsensitive) == 0;
    }));
    const json body = bodyOf(sent);
    EXPECT_EQ(body["max_tokens"], 300);
    // Without an image the content is a plain string, not the array of typed parts that goes with
    // a picture.
    EXPECT_EQ(body["messages"][1]["content"], "What is two plus two?");
    EXPECT_FALSE(body.contains("reasoning"));
    EXPECT_FALSE(body.contains("models"));
}

TEST_F(OpenAICompatibleEngineTest, AnUnusableAddressFailsBeforeAnythingIsSent) {
    // In turn: a scheme other than HTTP, a host and port with no scheme, a scheme with no host,
    // and nothing at all. The error has to carry each address just as it was entered, and no slot
    // may stay taken.
    for (const QString& address : {u"ftp://127.0.0.1/v1"_s, u"127.0.0.1:11434/v1"_s, u"http://"_s, u""_s}) {
        ModelServerConfiguration settings = configuration();
        settings.baseURL = address;
        auto sender = engine(settings);
        const auto answer = ask(sender);
        ASSERT_TRUE(finished(*answer)) << address.toStdString();
        EXPECT_EQ(answer->end, AnswerStream::End::failed(AnswerEngineError::invalidEndpoint(address)));
        EXPECT_EQ(sender.pool().inFlight(), 0);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(OpenAICompatibleEngineTest, ABrokenStreamKeepsItsPiecesAndEndsWithANetworkError) {
    const QByteArray body = delta("One") + delta(" two") + delta(" three");
    ScriptedReply cut = ScriptedReply::text(200, body, "text/event-stream");
    // The cut falls exactly between two events, so both earlier pieces are complete and the third
    // is never sent. A broken transfer is a network error; a body that ends properly but without a
    // finishing mark is reported as cut off instead.
    cut.closeAfterBodyBytes = (delta("One") + delta(" two")).size();
    server.enqueue(chatPath, cut);
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->pieces, QStringList({u"One"_s, u" two"_s}));
    EXPECT_TRUE(answer->failedWith(AnswerEngineError::Kind::network));
    EXPECT_EQ(sender.pool().inFlight(), 0);
}

TEST_F(OpenAICompatibleEngineTest, AServerElsewhereThatStallsBeforeTheHeadIsHedged) {
    // Hides the fixture's local server of the same name, so nothing below can reach it by mistake.
    TestHttpServer& server = remote();
    server.enqueue(chatPath, stalled(events({delta("late")})));
    server.enqueue(chatPath, events({delta("from the second connection"), done}));
    auto sender = engine(configuration(server));
    ASSERT_FALSE(sender.configuration().isLocal());

    const auto answer = ask(sender);
    // The first request has to be at the server before time moves; otherwise there would be no
    // stalled connection to hedge.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    // The wait is found by range because it lies slightly above four seconds. Advancing by the
    // value found then brings the clock exactly to the moment when it is due.
    const auto hedge = std::find_if(time.scheduledDelays().begin(), time.scheduledDelays().end(),
                                    [](double delay) { return delay > 4.0 && delay < 4.01; });
    ASSERT_NE(hedge, time.scheduledDelays().end());
    time.advance(*hedge);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->text(), u"from the second connection"_s);
    EXPECT_EQ(answer->end, AnswerStream::End::completed());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second try must use another connection, since anything sent down the stalled one would
    // wait behind the first request. The bodies are equal: it is the same question, asked again.
    EXPECT_NE(requests[0].connection, requests[1].connection);
    EXPECT_EQ(requests[0].body, requests[1].body);
    EXPECT_EQ(sender.pool().renewals(), 1);
}

// A second request to a server on this computer would only double its work, for example while a
// long prompt is read on a CPU: it waits for its one connection, up to the idle time-out.
TEST_F(OpenAICompatibleEngineTest, ALocalServerThatStallsBeforeTheHeadGetsOneRequest) {
    server.enqueue(chatPath, stalled(events({delta("slow")})));
    // Never meant to be fetched: if the engine did send a duplicate, this reply would end the
    // answer with text and the checks below would fail.
    server.enqueue(chatPath, events({delta("from a duplicate request")}));
    auto sender = engine(configuration());
    ASSERT_TRUE(sender.configuration().isLocal());

    const auto answer = ask(sender);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }, 10000, &time));
    // First past the point where a server elsewhere would get its second request, then on to the
    // idle time-out. The two steps add up to the time-out plus 0.01 seconds.
    time.advance(OpenAICompatibleEngine::stallDelay + 0.01);
    time.advance(OpenAICompatibleEngine::streamTimeout - OpenAICompatibleEngine::stallDelay);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->end, AnswerStream::End::failed(AnswerEngineError::network(HttpError::timedOut())));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(sender.pool().renewals(), 0);
}

TEST_F(OpenAICompatibleEngineTest, TransientStatusesAreTriedTwiceMoreThenReportedWithTheBody) {
    // Each body is different, so the end shows which reply it came from: the last one is reported,
    // and the first two are dropped.
    server.enqueue(chatPath, ScriptedReply::text(503, "Upstream is busy (first)."));
    server.enqueue(chatPath, ScriptedReply::text(429, "Slow down (second)."));
    server.enqueue(chatPath, ScriptedReply::text(503, "Upstream is busy (third)."));
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    ASSERT_TRUE(scheduled(0.35));
    // Stops a thousandth of a second short to show that no request goes out early, then takes the
    // last step. The second wait, twice as long at 0.70, is checked in the same way.
    time.advance(0.349);
    EXPECT_EQ(server.requestCount(), 1u);
    time.advance(0.001);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }, 10000, &time));
    ASSERT_TRUE(scheduled(0.70));
    time.advance(0.699);
    EXPECT_EQ(server.requestCount(), 2u);
    time.advance(0.001);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(answer->end,
              AnswerStream::End::failed(AnswerEngineError::http(503, u"Upstream is busy (third)."_s)));
    EXPECT_EQ(answer->end->error->description(),
              u"The model server returned HTTP 503: Upstream is busy (third)."_s);
    EXPECT_EQ(sender.pool().inFlight(), 0);
}

TEST_F(OpenAICompatibleEngineTest, ATransientStatusThenSuccessStreamsAndTheRetryIsHedgedToo) {
    TestHttpServer& server = remote();
    // The queue is used in order: the 502 leads to a retry after 0.35 seconds, the retry stalls,
    // and its hedge gets the text. That makes three requests for one answer.
    server.enqueue(chatPath, ScriptedReply::text(502, "bad gateway"));
    server.enqueue(chatPath, stalled(events({delta("never")})));
    server.enqueue(chatPath, events({delta("after all"), done}));
    auto sender = engine(configuration(server));

    const auto answer = ask(sender);
    ASSERT_TRUE(scheduled(0.35));
    time.advance(0.35);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }, 10000, &time));
    time.advance(OpenAICompatibleEngine::stallDelay + 0.01);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->text(), u"after all"_s);
    EXPECT_EQ(answer->end, AnswerStream::End::completed());
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(OpenAICompatibleEngineTest, CancellingDuringAWaitEndsQuietlyAndGivesTheSlotBack) {
    server.setFallback(chatPath, ScriptedReply::text(503, "busy"));
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    ASSERT_TRUE(scheduled(0.35));
    time.advance(0.35);
    ASSERT_TRUE(scheduled(0.70));
    // The slot stays taken during the wait between two tries, so a waiting answer still counts
    // against the pool. Cancelling returns it at once, without a turn of the event loop.
    EXPECT_EQ(sender.pool().inFlight(), 1);
    answer->stream.cancel();
    EXPECT_EQ(sender.pool().inFlight(), 0);
    // Well past the 0.70 second wait, so a retry that had survived the cancel would now go out.
    time.advance(5);
    // The condition never holds, so this runs for its full 100 milliseconds and gives a stray
    // request time to arrive. The result says nothing and is ignored.
    waitUntil([] { return false; }, 100, &time);
    EXPECT_EQ(server.requestCount(), 2u);
    // A cancel by the consumer calls no end callback at all, not even with the cancelled kind.
    EXPECT_FALSE(answer->end);
}

TEST_F(OpenAICompatibleEngineTest, CancellingWhileReadingClosesTheConnection) {
    // The second piece comes late enough for the cancel to happen between the two, while the
    // engine is still reading the body.
    server.enqueue(chatPath, ScriptedReply::eventStream({{delta("first"), 0}, {delta("second"), 3000}}));
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    ASSERT_TRUE(waitUntil([&] { return !answer->pieces.isEmpty(); }, 10000, &time));
    answer->stream.cancel();
    EXPECT_EQ(sender.pool().inFlight(), 0);
    // Cancelling must close the connection, not just silence the callbacks: the server has to see
    // that its reply was given up.
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }, 10000, &time));
    EXPECT_EQ(answer->pieces, QStringList{u"first"_s});
    EXPECT_FALSE(answer->end);
}

TEST_F(OpenAICompatibleEngineTest, ARefusalOfTheReasoningEffortStepsItDownAndIsRemembered) {
    // The first refusal steps "none" down to "minimal", the second drops the field. The capitals
    // in the second message show that the word is matched whatever its case.
    server.enqueue(chatPath, ScriptedReply::json(
                                 400, R"({"error":{"message":"Reasoning effort 'none' is not supported"}})"));
    server.enqueue(chatPath,
                   ScriptedReply::json(400, R"({"error":{"message":"this model has no REASONING"}})"));
    server.setFallback(chatPath, events({delta("fine"), done}));
    ModelServerConfiguration settings = configuration();
    settings.reasoningEffort = u"none"_s;
    auto sender = engine(settings);

    const auto first = ask(sender);
    ASSERT_TRUE(finished(*first));
    EXPECT_EQ(first->end, AnswerStream::End::completed());
    EXPECT_EQ(first->text(), u"fine"_s);
    const auto second = ask(sender);
    ASSERT_TRUE(finished(*second));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(bodyOf(requests[0])["reasoning"]["effort"], "none");
    EXPECT_EQ(bodyOf(requests[1])["reasoning"]["effort"], "minimal");
    EXPECT_FALSE(bodyOf(requests[2]).contains("reasoning"));
    // The next answer for the model starts where the last one ended.
    EXPECT_FALSE(bodyOf(requests[3]).contains("reasoning"));
    // No waits on this path: each try opens at once.
    EXPECT_EQ(std::count(time.scheduledDelays().begin(), time.scheduledDelays().end(), 0.35), 0);
}

TEST_F(OpenAICompatibleEngineTest, OtherEffortsDropStraightToNoReasoningAndOtherRefusalsEndAtOnce) {
    server.enqueue(chatPath, ScriptedReply::text(400, "unsupported value for reasoning.effort"));
    // The word is there again, but the field has already been dropped, so there is nothing left to
    // step down to. Trying again here could go on without end.
    server.enqueue(chatPath, ScriptedReply::text(400, "still not: reasoning"));
    ModelServerConfiguration settings = configuration();
    settings.reasoningEffort = u"minimal"_s;
    auto sender = engine(settings);

    const auto dropped = ask(sender);
    ASSERT_TRUE(finished(*dropped));
    // Without an effort a 400 is just a failure.
    EXPECT_EQ(dropped->end,
              AnswerStream::End::failed(AnswerEngineError::http(400, u"still not: reasoning"_s)));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(bodyOf(requests[1]).contains("reasoning"));

    server.enqueue(chatPath, ScriptedReply::text(400, "max_tokens is too large"));
    // The first model is now remembered as taking no reasoning. Another name is needed to see a
    // request start with the configured effort again.
    settings.model = model(u"-other"_s);
    auto other = engine(settings);
    const auto refused = ask(other);
    ASSERT_TRUE(finished(*refused));
    EXPECT_EQ(refused->end,
              AnswerStream::End::failed(AnswerEngineError::http(400, u"max_tokens is too large"_s)));
    // Nothing was recorded for that model.
    server.enqueue(chatPath, events({delta("ok")}));
    const auto next = ask(other);
    // Only the request matters here. The reply has text but no finishing mark, so this answer ends
    // as cut off, and finished() accepts any end.
    ASSERT_TRUE(finished(*next));
    // Two requests for the first model, one for the refusal and one for this answer: the last has
    // index 3.
    requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(bodyOf(requests[3])["reasoning"]["effort"], "minimal");
}

TEST_F(OpenAICompatibleEngineTest, UnusableLinesAreSkippedAndReadingGoesOnPastDone) {
    // No blank line separates the first three data lines, so they form one event whose joined text
    // is not JSON; "A" must be found all the same. The last entry has no space after the colon, no
    // line break at its end and a whole message instead of a delta, and still counts.
    server.enqueue(
        chatPath,
        events({": keep-alive\r\n", "event: message\r\n", "data: {not json\r\n", "data: []\n",
                "data: {\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\r\n\r\n",
                "data: {\"choices\":[{\"delta\":{}}]}\n", "id: 7\n", "garbage without a field\n",
                "data: [DONE]\n\n", delta("B"), "data:{\"choices\":[{\"message\":{\"content\":\"C\"}}]}"}));
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->pieces, QStringList({u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(answer->end, AnswerStream::End::completed());
}

TEST_F(OpenAICompatibleEngineTest, ABodyWithoutTextIsAnEmptyAnswer) {
    server.enqueue(chatPath, events({"data: [DONE]\n\n"}));
    server.enqueue(chatPath, ScriptedReply::json(200, R"({"choices":[{"message":{"role":"assistant"}}]})"));
    // There is no finishing mark here either, but an answer without text is reported as empty
    // rather than as cut off.
    server.enqueue(chatPath, events({"data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n\n"}));
    auto sender = engine(configuration());

    for (int i = 0; i < 3; ++i) {
        const auto answer = ask(sender);
        ASSERT_TRUE(finished(*answer));
        EXPECT_EQ(answer->end, AnswerStream::End::failed(AnswerEngineError::emptyResponse())) << i;
        EXPECT_EQ(answer->end->error->description(), u"The model returned an empty answer."_s);
    }
}

TEST_F(OpenAICompatibleEngineTest, AnErrorEventIsARefusalAfterTheTextBeforeIt) {
    // The three events arrive as separate chunks. Text before the error stays delivered, and the
    // error ends the answer, so the delta after it must not show up.
    server.enqueue(chatPath, events({delta("Partly"),
                                     "data: {\"error\":{\"code\":502,\"message\":\"Provider "
                                     "went away\"}}\n\n",
                                     delta("never shown")}));
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->pieces, QStringList{u"Partly"_s});
    EXPECT_EQ(answer->end, AnswerStream::End::failed(AnswerEngineError::refused(u"Provider went away"_s)));
}

TEST_F(OpenAICompatibleEngineTest, AnErrorBodyIsReadOnlyJustPastItsLimit) {
    QByteArray body;
    for (int line = 0; line < 500; ++line) {
        // Each line is 99 letters and a break. Twenty lines make 1980 characters, the twenty-first
        // brings 2079, and reading stops there. The letter changes from line to line, so a lost or
        // repeated line would show.
        body += QByteArray(99, char('a' + line % 26)) + '\n';
    }
    server.enqueue(chatPath, ScriptedReply::text(404, body));
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    ASSERT_TRUE(finished(*answer));
    ASSERT_TRUE(answer->failedWith(AnswerEngineError::Kind::http));
    EXPECT_EQ(answer->end->error->status(), 404);
    // Lines joined without breaks; the line that crossed 2000 characters is kept whole.
    EXPECT_EQ(answer->end->error->text(),
              QString::fromLatin1(QByteArray(body).replace('\n', "").left(21 * 99)));
}

TEST_F(OpenAICompatibleEngineTest, ASixtyMegabyteBodyIsCutOffAsANetworkError) {
    QByteArray body = delta("start");
    // A comment line of 1025 bytes. Comments deliver no text, so the limit has to count the bytes
    // received and not the length of the answer.
    const QByteArray filler = ": " + QByteArray(1022, 'x') + '\n';
    body.reserve(60 * 1024 * 1024 + body.size());
    while (body.size() < 60 * 1024 * 1024) {
        body += filler;
    }
    server.enqueue(chatPath, ScriptedReply::text(200, body, "text/event-stream"));
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    // Sending this much can take longer than the usual wait allows, hence the longer limit.
    ASSERT_TRUE(finished(*answer, 60000));
    EXPECT_EQ(answer->pieces, QStringList{u"start"_s});
    EXPECT_EQ(answer->end, AnswerStream::End::failed(AnswerEngineError::network(HttpError::bodyTooLarge())));
    EXPECT_EQ(sender.pool().inFlight(), 0);
}

TEST_F(OpenAICompatibleEngineTest, SilenceWhileReadingEndsAfterTheIdleTimeOut) {
    server.enqueue(chatPath, ScriptedReply::eventStream({{delta("so far"), 0}, {delta("too late"), 60000}}));
    auto sender = engine(configuration());

    const auto answer = ask(sender);
    ASSERT_TRUE(waitUntil([&] { return !answer->pieces.isEmpty(); }, 10000, &time));
    // Half a second short of the limit the answer must still be open; the next half second ends
    // it. Text that has already arrived stays with the consumer.
    time.advance(OpenAICompatibleEngine::streamTimeout - 0.5);
    EXPECT_FALSE(answer->end);
    time.advance(0.5);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->end, AnswerStream::End::failed(AnswerEngineError::network(HttpError::timedOut())));
    EXPECT_EQ(answer->pieces, QStringList{u"so far"_s});
}

// Only text restarts the grace after "[DONE]": a server that keeps sending keep-alive comments
// still has its answer ended.
TEST_F(OpenAICompatibleEngineTest, TheGraceAfterDoneRestartsWithTextButNotWithKeepAlives) {
    // The last value of a chunk holds it back until releaseHeldChunk() is called. Text and
    // "[DONE]" share the first chunk, so the grace starts without a release.
    server.enqueue(chatPath, ScriptedReply::eventStream({{delta("Four") + "data: [DONE]\n\n", 0, false},
                                                         {": keep-alive\n\n", 0, true},
                                                         {delta(" more"), 0, true},
                                                         {delta(" never"), 0, true}}));
    auto sender = engine(configuration());
    const double grace = ChatCompletionStream::graceAfterDone;
    // Counts every grace scheduled so far, including one that was replaced, so a restart shows as
    // a higher number.
    const auto graces = [&] {
        const auto& delays = time.scheduledDelays();
        return std::count(delays.begin(), delays.end(), grace);
    };

    const auto answer = ask(sender);
    ASSERT_TRUE(waitUntil([&] { return answer->text() == u"Four"_s && graces() == 1; }, 10000, &time));
    // Uses up part of the first grace. Without the restart by " more", the advance to just short
    // of a full grace below would already end the answer.
    time.advance(1.5);
    server.releaseHeldChunk();
    server.releaseHeldChunk();
    ASSERT_TRUE(waitUntil([&] { return answer->text() == u"Four more"_s; }, 10000, &time));
    // Two and not three: one for "[DONE]" and one for the text. The keep-alive between them must
    // not add another.
    EXPECT_EQ(graces(), 2);
    time.advance(grace - 0.01);
    EXPECT_FALSE(answer->end);
    time.advance(0.01);
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->end, AnswerStream::End::completed());
    EXPECT_EQ(answer->text(), u"Four more"_s);
    // The fourth chunk is still held, so the server has not finished its reply; the engine closes
    // the connection itself when the grace is over.
    EXPECT_TRUE(waitUntil([&] { return server.abandonedReplies() == 1; }, 10000, &time));
}

// One shape of reply that servers other than the project's own send, and what the user gets.
struct ServerShape {
    // Also used as the last part of the test's name, so it must be unique in the table and contain
    // only letters, digits and underscores.
    const char* name;
    ScriptedReply reply;
    // The text delivered, joined.
    QString text;
    // Text counts as completed after "[DONE]", after a finish reason that is not null, or when the
    // body is one whole JSON completion. Once "[DONE]" has come, a broken connection no longer
    // matters.
    AnswerStream::End end;
    // Of a failed end: the sentence shown to the user.
    QString description = {};
    // The body stays open after "[DONE]": the answer ends after the grace.
    bool endsByGrace = false;
    // Sent by a server elsewhere rather than on this computer.
    bool remote = false;
};

void PrintTo(const ServerShape& shape, std::ostream* out) {
    *out << shape.name;
}

class ServerShapeTest : public OpenAICompatibleEngineTest, public testing::WithParamInterface<ServerShape> {};

TEST_P(ServerShapeTest, AnswersAsTheUserShouldSeeThem) {
    const ServerShape& shape = GetParam();
    // The second server is started only for the shapes that ask for it. The configuration must be
    // made from the same server, as its address decides whether the engine treats it as local.
    TestHttpServer& target = shape.remote ? remote() : server;
    target.enqueue(chatPath, shape.reply);
    auto sender = engine(configuration(target));

    const auto answer = ask(sender);
    if (shape.endsByGrace) {
        const double grace = ChatCompletionStream::graceAfterDone;
        ASSERT_TRUE(waitUntil([&] { return answer->text() == shape.text; }, 10000, &time));
        // The clock has not moved since the question was asked, so a grace restarted by later text
        // is due at the same moment as the first, and one advance fits every shape.
        ASSERT_TRUE(scheduled(grace));
        time.advance(grace - 0.01);
        EXPECT_FALSE(answer->end);
        time.advance(0.01);
    }
    ASSERT_TRUE(finished(*answer));
    EXPECT_EQ(answer->text(), shape.text);
    EXPECT_EQ(answer->end, shape.end);
    if (answer->end->error) {
        EXPECT_EQ(answer->end->error->description(), shape.description);
    }
    // None of these replies may lead to a second try: a refusal, an empty body or a cut-off answer
    // is final after one request.
    EXPECT_EQ(target.requestCount(), 1u);
    EXPECT_EQ(sender.pool().inFlight(), 0);
}

// The added chunk is held and nothing in these tests releases it, so the body never ends by
// itself. Its text would spoil the comparison if it were delivered.
ScriptedReply heldOpenAfter(std::vector<QByteArray> lines) {
    ScriptedReply reply = events(std::move(lines));
    reply.chunks.push_back({delta(" never delivered"), 0, true});
    return reply;
}

// The reply is set up with both parts but the connection closes after the first, so the reader
// sees a transfer that breaks off and not one that ends.
ScriptedReply cutAfter(const QByteArray& sent, const QByteArray& unsent) {
    ScriptedReply reply = ScriptedReply::text(200, sent + unsent, "text/event-stream");
    reply.closeAfterBodyBytes = sent.size();
    return reply;
}

AnswerStream::End refused(const QString& message) {
    return AnswerStream::End::failed(AnswerEngineError::refused(message));
}

// The error keeps the body as received. The readable sentence is taken out of it only for the
// description, which is why the table lists the two separately.
AnswerStream::End http(int status, const QByteArray& body) {
    return AnswerStream::End::failed(AnswerEngineError::http(status, QString::fromUtf8(body)));
}

// These bodies put the message in different places: inside an error object, as the error itself,
// or at the top level beside it. The code may be null, a number or absent, and must not get in the
// way of reading the message.
const QByteArray modelNotFound =
    R"({"error":{"message":"model \"llama3\" not found, try pulling it first","type":"api_error","param":null,"code":null}})";
const QByteArray modelNotLoaded = R"({"error":"Model \"qwen\" is not loaded. Load it first."})";
const QByteArray noSuchModel =
    R"({"object":"error","message":"The model `mistral` does not exist.","type":"NotFoundError","param":null,"code":404})";
const QByteArray badKey =
    R"({"error":{"code":401,"message":"Invalid API Key","type":"authentication_error"}})";
// Has an error type of its own, while the next two mention the context length only in their
// sentences. All three become the context error when they come from this computer; this one sent
// from elsewhere stays a plain HTTP 400.
const QByteArray promptTooLong =
    R"({"error":{"code":400,"message":"request (9000 tokens) exceeds the available context size (8192 tokens), try increasing it","type":"exceed_context_size_error","n_prompt_tokens":9000,"n_ctx":8192}})";
const QByteArray keepTooMany =
    R"({"error":"The number of tokens to keep from the initial prompt is greater than the context length (n_keep: 9000>= n_ctx: 4096). Try to load the model with a larger context length, or provide a shorter input."})";
const QByteArray maximumContext =
    R"({"object":"error","message":"This model's maximum context length is 4096 tokens. However, you requested 9000 tokens.","type":"BadRequestError","param":null,"code":400})";

QString devanagariLetters(qsizetype count) {
    QString letters;
    for (qsizetype i = 0; i < count; ++i) {
        // Goes round 37 letters from U+0915 to U+0939. Each takes three bytes in UTF-8, so 2000
        // letters are 6000 bytes, and a limit that counted bytes instead of characters would cut
        // the text too early.
        letters.append(QChar(char16_t(0x0915 + i % 0x25)));
    }
    return letters;
}

// 2,000 letters, then 300,000 empty lines, then a body that never ends.
ScriptedReply endlessEmptyLines() {
    ScriptedReply reply;
    reply.status = 404;
    reply.headers.emplace_back("Content-Type", "text/plain");
    // The empty lines add no characters to the error text, and the held last chunk keeps the body
    // open, so the reader has to stop by itself. The error keeps all 2000 letters, while its
    // description shows the first 300.
    reply.chunks = {{devanagariLetters(2000).toUtf8() + '\n', 0, false},
                    {QByteArray(300'000, '\n'), 0, false},
                    {"never read", 0, true}};
    return reply;
}

// Taken from the error itself, so a change of its wording does not have to be repeated in the
// table.
const QString contextTooLong = AnswerEngineError::contextTooLarge().description();
const QString emptyAnswer = AnswerEngineError::emptyResponse().description();

// The values follow the order of the ServerShape members, and the last three may be left out. Two
// halves of a surrogate pair in neighbouring events must join into one character. A half without
// its partner becomes U+FFFD: "a" with a high half, "b", a low half with "c", then "d" with a high
// half give a, U+FFFD, b, U+FFFD, c, d, U+FFFD. The last one shows that a half still held back is
// delivered when the answer ends.
INSTANTIATE_TEST_SUITE_P(
    Replies, ServerShapeTest,
    testing::Values(
        ServerShape{
            "errorAsStringAfterText",
            events({delta("Partly"), "data: {\"error\":\"the model runner crashed\"}\n\n", delta(" never")}),
            u"Partly"_s, refused(u"the model runner crashed"_s), u"the model runner crashed"_s},
        ServerShape{
            "errorLineBeforeText",
            events(
                {"error: {\"code\":500,\"message\":\"failed to load model\",\"type\":\"server_error\"}\n\n",
                 delta("never")}),
            u""_s, refused(u"failed to load model"_s), u"failed to load model"_s},
        ServerShape{
            "errorLineAfterText",
            events({delta("Partly"), "error: {\"error\":{\"code\":500,\"message\":\"slot lost\"}}\n\n"}),
            u"Partly"_s, refused(u"slot lost"_s), u"slot lost"_s},
        ServerShape{"surrogateHalvesInTwoEvents",
                    events({delta("Smile \\ud83d"), delta("\\ude00 please"), done}),
                    u"Smile \U0001F600 please"_s, AnswerStream::End::completed()},
        ServerShape{"loneSurrogateHalves",
                    events({delta("a\\ud83d"), delta("b"), delta("\\ude00c"), delta("d\\ud83d"), done}),
                    u"a\uFFFDb\uFFFDcd\uFFFD"_s, AnswerStream::End::completed()},
        ServerShape{
            "eventsOverSeveralDataLines",
            events({"data: {\"choices\":[{\"delta\":\n", "data: {\"content\":\"Hel\"}}]}\n\n", "data: {\n",
                    "data:   \"choices\": [{\"delta\": {\"content\": \"lo\"}}]\n", "data: }\n\n", done}),
            u"Hello"_s, AnswerStream::End::completed()},
        ServerShape{"bodyLeftOpenAfterDone",
                    heldOpenAfter({delta("Four"), "data: [DONE]\n\n"}),
                    u"Four"_s,
                    AnswerStream::End::completed(),
                    {},
                    true},
        ServerShape{
            "keepAlivesAfterDone",
            heldOpenAfter({delta("Four"), "data: [DONE]\n\n", ": keep-alive\n\n", ": keep-alive\n\n"}),
            u"Four"_s,
            AnswerStream::End::completed(),
            {},
            true},
        ServerShape{"textAfterDoneWithinTheGrace",
                    heldOpenAfter({delta("Four"), "data: [DONE]\n\n", delta(" and more")}),
                    u"Four and more"_s,
                    AnswerStream::End::completed(),
                    {},
                    true},
        ServerShape{"closedWithoutDoneOrFinishReason", events({delta("Four"), delta(" and")}), u"Four and"_s,
                    AnswerStream::End::failed(AnswerEngineError::cutOff()),
                    u"The answer was cut off: the model server closed the connection before it finished."_s},
        ServerShape{"nullFinishReasonsWithoutDone",
                    events({"data: "
                            "{\"choices\":[{\"index\":0,\"delta\":{\"content\":\"Four\"},\"finish_reason\":"
                            "null}]}\n\n"}),
                    u"Four"_s, AnswerStream::End::failed(AnswerEngineError::cutOff()),
                    u"The answer was cut off: the model server closed the connection before it finished."_s},
        ServerShape{
            "finishReasonWithoutDone",
            events({delta("Four."),
                    "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n"}),
            u"Four."_s, AnswerStream::End::completed()},
        ServerShape{"connectionBrokenAfterDone", cutAfter(delta("Four") + "data: [DONE]\n\n", delta(" lost")),
                    u"Four"_s, AnswerStream::End::completed()},
        ServerShape{
            "errorObjectWithNullCode", ScriptedReply::json(404, modelNotFound), u""_s,
            http(404, modelNotFound),
            u"The model server returned HTTP 404: model \"llama3\" not found, try pulling it first"_s},
        ServerShape{"errorAsString", ScriptedReply::json(404, modelNotLoaded), u""_s,
                    http(404, modelNotLoaded),
                    u"The model server returned HTTP 404: Model \"qwen\" is not loaded. Load it first."_s},
        ServerShape{"objectError", ScriptedReply::json(404, noSuchModel), u""_s, http(404, noSuchModel),
                    u"The model server returned HTTP 404: The model `mistral` does not exist."_s},
        ServerShape{"errorObjectWithNumericCode", ScriptedReply::json(401, badKey), u""_s, http(401, badKey),
                    u"The model server returned HTTP 401: Invalid API Key"_s},
        ServerShape{"contextSizeTypedError", ScriptedReply::json(400, promptTooLong), u""_s,
                    AnswerStream::End::failed(AnswerEngineError::contextTooLarge()), contextTooLong},
        ServerShape{"contextLengthInAnErrorString", ScriptedReply::json(400, keepTooMany), u""_s,
                    AnswerStream::End::failed(AnswerEngineError::contextTooLarge()), contextTooLong},
        ServerShape{"contextLengthInAnObjectError", ScriptedReply::json(400, maximumContext), u""_s,
                    AnswerStream::End::failed(AnswerEngineError::contextTooLarge()), contextTooLong},
        ServerShape{
            "contextSizeErrorFromElsewhere", ScriptedReply::json(400, promptTooLong), u""_s,
            http(400, promptTooLong),
            u"The model server returned HTTP 400: request (9000 tokens) exceeds the available context "
            u"size (8192 tokens), try increasing it"_s,
            false, true},
        ServerShape{"oneJsonCompletion",
                    ScriptedReply::json(200, R"({"id":"c1","object":"chat.completion","choices":[{"index":0,)"
                                             R"("message":{"role":"assistant","content":"Four."},)"
                                             R"("finish_reason":"stop"}]})"),
                    u"Four."_s, AnswerStream::End::completed()},
        ServerShape{
            "onePrettyPrintedJsonCompletion",
            ScriptedReply::text(200,
                                "{\n  \"choices\": [\n    {\n      \"message\": {\n        \"content\": "
                                "\"Four.\"\n      }\n    }\n  ]\n}\n",
                                "application/json; charset=utf-8"),
            u"Four."_s, AnswerStream::End::completed()},
        ServerShape{"oneJsonError", ScriptedReply::json(200, R"({"error":{"message":"No slot free."}})"),
                    u""_s, refused(u"No slot free."_s), u"No slot free."_s},
        ServerShape{"endlessEmptyLinesInAnErrorBody", endlessEmptyLines(), u""_s,
                    http(404, devanagariLetters(2000).toUtf8()),
                    u"The model server returned HTTP 404: "_s + devanagariLetters(300)}),
    [](const testing::TestParamInfo<ServerShape>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::core
