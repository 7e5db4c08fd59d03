#include "AI/AnswerEngineError.h"
#include "AI/AnswerRequest.h"
#include "AI/EngineAvailability.h"

#include <gtest/gtest.h>

using velmo::core::AnswerEngineError;
using velmo::core::AnswerRequest;
using velmo::core::EngineAvailability;

namespace {

const QString relayError =
    QStringLiteral(R"({"error": {"code": "quota", "message": "Your plan is used up."}})");

TEST(AnswerEngineError, DescriptionsOfEveryCase) {
    const QString thousand(1000, u'x');
    struct Case {
        AnswerEngineError error;
        QString description;
    };
    const std::vector<Case> cases = {
        {AnswerEngineError::unavailable("Not now."), "Not now."},
        {AnswerEngineError::refused("No."), "No."},
        {AnswerEngineError::invalidEndpoint("ht tp://x"), "\"ht tp://x\" is not a valid server address."},
        {AnswerEngineError::network("Connection refused"),
         "Could not reach the model server: Connection refused"},
        {AnswerEngineError::contextTooLarge(), "The conversation is too long for the selected model. Clear "
                                               "the transcript or shorten the background "
                                               "material."},
        {AnswerEngineError::emptyResponse(), "The model returned an empty answer."},
        {AnswerEngineError::http(502, relayError), "Your plan is used up."},
        {AnswerEngineError::http(502, R"({"error": {"code": 7, "message": "Busy"}})"),
         R"(The model server returned HTTP 502: {"error": {"code": 7, "message": "Busy"}})"},
        {AnswerEngineError::http(500, " \n \r\n "), "The model server returned HTTP 500."},
        {AnswerEngineError::http(404, "\n  Not Found \n"), "The model server returned HTTP 404: Not Found"},
        {AnswerEngineError::http(413, thousand), "The model server returned HTTP 413: " + QString(300, u'x')},
        // Characters as the user sees them: an e with a combining accent counts once.
        {AnswerEngineError::http(400, QString(301, u'x').replace(0, 1, QStringLiteral("e\u0301"))),
         "The model server returned HTTP 400: " + QStringLiteral("e\u0301") + QString(299, u'x')},
        {AnswerEngineError::http(502, R"({"error": {"code": "x", "message": ""}})"),
         R"(The model server returned HTTP 502: {"error": {"code": "x", "message": ""}})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
    }
}

TEST(AnswerEngineError, RelayMessageOnlyFromTheExactShape) {
    struct Case {
        const char* body;
        std::optional<QString> message;
    };
    const std::vector<Case> cases = {
        {R"({"error": {"code": "quota", "message": "Used up."}})", QStringLiteral("Used up.")},
        {R"({"error": {"code": "", "message": "Empty code is fine."}})",
         QStringLiteral("Empty code is fine.")},
        {R"({"error": {"code": 429, "message": "Numeric code."}})", std::nullopt},
        {R"({"error": {"message": "No code."}})", std::nullopt},
        {R"({"error": {"code": "x", "message": ""}})", std::nullopt},
        {R"({"error": {"code": "x"}})", std::nullopt},
        {R"({"error": {"code": "x", "message": 5}})", std::nullopt},
        {R"({"error": "text"})", std::nullopt},
        {R"([{"error": {"code": "x", "message": "In a list."}}])", std::nullopt},
        {"Bad Gateway", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnswerEngineError::relayMessage(c.body), c.message) << c.body;
    }
}

TEST(AnswerEngineError, EqualityComparesCaseAndPayloads) {
    EXPECT_EQ(AnswerEngineError::http(500, "a"), AnswerEngineError::http(500, "a"));
    EXPECT_NE(AnswerEngineError::http(500, "a"), AnswerEngineError::http(502, "a"));
    EXPECT_NE(AnswerEngineError::unavailable("a"), AnswerEngineError::refused("a"));
    EXPECT_EQ(AnswerEngineError::emptyResponse(), AnswerEngineError::emptyResponse());
}

TEST(AnswerRequest, AnAbsentImageDiffersFromAnEmptyOne) {
    const AnswerRequest withoutImage{"i", "p", std::nullopt, 260, 0.4};
    AnswerRequest withEmptyImage = withoutImage;
    withEmptyImage.imageJPEG = QByteArray();
    EXPECT_NE(withoutImage, withEmptyImage);
    EXPECT_EQ(withoutImage, (AnswerRequest{"i", "p", std::nullopt, 260, 0.4}));
}

TEST(EngineAvailability, ReadyOrAReason) {
    EXPECT_TRUE(EngineAvailability::ready().isReady());
    const auto unavailable = EngineAvailability::unavailable("Not installed.");
    EXPECT_FALSE(unavailable.isReady());
    EXPECT_EQ(unavailable.reason(), "Not installed.");
    EXPECT_NE(unavailable, EngineAvailability::ready());
    EXPECT_FALSE(EngineAvailability::unavailable("").isReady());
}

} // namespace
