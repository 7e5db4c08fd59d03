/*
 * Checks how OpenAICompatibleEngine turns a configuration into addresses, headers, a request and a
 * name, and how it judges a finished reply. Helpers build an engine from a default configuration
 * with a few fields changed, and tests compare what its methods return. Nothing is sent, so there
 * is no server and no waiting, and the session only serves to construct the engine.
 */
#include "AI/OpenAICompatibleEngine.h"
#include "Net/Platform/HttpSession.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using test::VirtualTime;
using namespace Qt::StringLiterals;

class OpenAICompatibleEngineRequestTest : public testing::Test {
protected:
    // Clears objects left to deleteLater while the clock, still a live member at this point, can
    // be used by them.
    ~OpenAICompatibleEngineRequestTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    OpenAICompatibleEngine engine(ModelServerConfiguration configuration) {
        return OpenAICompatibleEngine(std::move(configuration),
                                      std::make_shared<HttpSession>(HttpSessionConfiguration{&time, &time}));
    }
    OpenAICompatibleEngine engineAt(const QString& baseURL) {
        ModelServerConfiguration configuration;
        configuration.baseURL = baseURL;
        return engine(configuration);
    }
    // Starts from a default configuration, so a test names only the fields its result depends on.
    OpenAICompatibleEngine engineWith(const std::function<void(ModelServerConfiguration&)>& change) {
        ModelServerConfiguration configuration;
        change(configuration);
        return engine(configuration);
    }
    static AnswerRequest asking(const std::function<void(AnswerRequest&)>& change) {
        AnswerRequest request;
        change(request);
        return request;
    }

    VirtualTime time;
};

TEST_F(OpenAICompatibleEngineRequestTest, NormalisesTheBaseAddressBeforeJoiningAPath) {
    // Outer white space and trailing slashes go, and the scheme and host become lower case. A
    // query stays behind the joined path: "/v1?tenant=a" becomes "/v1/chat/completions?tenant=a".
    const std::vector<std::pair<QString, QString>> joined{
        {u"http://localhost:11434/v1"_s, u"http://localhost:11434/v1/chat/completions"_s},
        {u" \thttp://localhost:11434/v1///\n"_s, u"http://localhost:11434/v1/chat/completions"_s},
        {u"HTTPS://Relay.Example.com/functions/v1/ai/"_s,
         u"https://relay.example.com/functions/v1/ai/chat/completions"_s},
        {u"http://[::1]:8080"_s, u"http://[::1]:8080/chat/completions"_s},
        {u"http://127.0.0.1:1234/v1?tenant=a"_s, u"http://127.0.0.1:1234/v1/chat/completions?tenant=a"_s},
    };
    for (const auto& [base, expected] : joined) {
        const auto url = engineAt(base).endpoint(u"chat/completions"_s);
        ASSERT_TRUE(url) << base.toStdString();
        EXPECT_EQ(url->toString(), expected);
    }
    // Refused are a scheme other than http or https, a missing scheme or host, and a space inside
    // the host. "localhost:11434/v1" fails because URL syntax reads "localhost" as the scheme.
    for (const QString& base :
         {u"ftp://host/v1"_s, u"localhost:11434/v1"_s, u"127.0.0.1:11434"_s, u"http://"_s, u"http:///v1"_s,
          u"/v1"_s, u"   "_s, u"http://exa mple.com"_s}) {
        EXPECT_FALSE(engineAt(base).endpoint(u"models"_s)) << base.toStdString();
    }
}

TEST_F(OpenAICompatibleEngineRequestTest, SendsATrimmedKeyAsBearerThenTheExtraHeaders) {
    HttpRequest request;
    engineWith([](auto& c) { c.apiKey = u" \n key-1 \t"_s; }).authorize(request);
    EXPECT_EQ(request.headers,
              (std::vector<std::pair<QByteArray, QByteArray>>{{"Authorization", "Bearer key-1"}}));

    // Starts from an empty request, so a header left from the first call cannot hide the result. A
    // blank key must add no header at all, not a "Bearer" with nothing after it.
    request = {};
    engineWith([](auto& c) { c.apiKey = u"  "_s; }).authorize(request);
    EXPECT_TRUE(request.headers.empty());

    // An extra header of the same name, in any case, replaces the credential.
    request = {};
    engineWith([](auto& c) {
        c.apiKey = u"key-1"_s;
        c.extraHeaders = QMap<QString, QString>{{u"apikey"_s, u"pk"_s}, {u"authorization"_s, u"Token t"_s}};
    }).authorize(request);
    // Two headers remain, not three: the bearer key is gone and the replacement keeps its own
    // lower-case name. The extras appear in key order because QMap sorts them.
    EXPECT_EQ(request.headers, (std::vector<std::pair<QByteArray, QByteArray>>{
                                   {"apikey", "pk"}, {"authorization", "Token t"}}));
}

TEST_F(OpenAICompatibleEngineRequestTest, BuildsAStreamedPostWithTheIdleTimeOut) {
    auto made = engineWith([](auto& c) {
                    c.baseURL = u"http://localhost:11434/v1"_s;
                    c.apiKey = u"k"_s;
                }).makeRequest(asking([](auto& r) { r.prompt = u"p"_s; }), std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->method, "POST");
    EXPECT_EQ(made->timeout, 45.0);
    // Compared as a list, so the order counts too: the content headers come first and the
    // credentials after them.
    EXPECT_EQ(made->headers,
              (std::vector<std::pair<QByteArray, QByteArray>>{{"Content-Type", "application/json"},
                                                              {"Accept", "text/event-stream"},
                                                              {"Authorization", "Bearer k"}}));

    const auto invalid = engineAt(u" nowhere "_s).makeRequest({}, std::nullopt);
    ASSERT_FALSE(invalid);
    // The error quotes the address untrimmed, so the user sees exactly what was configured.
    EXPECT_EQ(invalid.error(), AnswerEngineError::invalidEndpoint(u" nowhere "_s));

    // JSON has no number for these.
    const auto unwritable =
        engineAt(u"http://localhost/v1"_s)
            .makeRequest(asking([](auto& r) { r.temperature = std::nan(""); }), std::nullopt);
    // A NaN temperature makes building the request fail, so no request with an altered value is
    // handed back.
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(unwritable.error().kind(), AnswerEngineError::Kind::network);
}

TEST_F(OpenAICompatibleEngineRequestTest, NamesItselfByDisplayNameThenModel) {
    // The display name wins over the model, the model is used when no display name is set, and a
    // fixed text stands in when both are missing.
    EXPECT_EQ(engineWith([](auto& c) {
                  c.model = u"llama3.2"_s;
                  c.displayName = u"My server"_s;
              }).name(),
              u"My server"_s);
    EXPECT_EQ(engineWith([](auto& c) { c.model = u"llama3.2"_s; }).name(), u"llama3.2"_s);
    EXPECT_EQ(engine(ModelServerConfiguration()).name(), u"Model server"_s);
    const auto configured = engineWith([](auto& c) {
        c.acceptsImages = true;
        c.contextTokenLimit = 32000;
    });
    EXPECT_EQ(configured.contextTokenLimit(), 32000);
    EXPECT_TRUE(configured.acceptsImages());
}

TEST_F(OpenAICompatibleEngineRequestTest, AWholeReplyFailsOutsideTheSuccessRangeWithItsFirst2000Bytes) {
    // 204 lies in the success range, so the body is not looked at and no error comes back.
    EXPECT_EQ(OpenAICompatibleEngine::validate({{204, {}}, "ignored"}), std::nullopt);
    // The two-byte "é" takes bytes 2000 and 2001, so a cut after 2000 bytes keeps only its first
    // half. That half decodes to one replacement character after the 1999 x's, and "tail" is
    // dropped.
    QByteArray body(1999, 'x');
    body += "\xc3\xa9tail";
    EXPECT_EQ(OpenAICompatibleEngine::validate({{502, {}}, body}),
              AnswerEngineError::http(502, QString(1999, u'x') + QChar::ReplacementCharacter));
}

} // namespace
} // namespace velmo::core
