/*
 * Pins down how engine errors are worded for the user and how a server's reply body is read. The
 * body parsers are tested on their own with tables of JSON shapes, and description() is tested on
 * whole errors, where those shapes, web pages and plain text lead to different wording. The last
 * tests cover equality of errors and requests, and the two states of engine availability. The
 * tables hold near misses beside the accepted shapes, so loosening a parser shows up as a failing
 * row.
 */
#include "AI/AnswerEngineError.h"
#include "AI/AnswerRequest.h"
#include "AI/EngineAvailability.h"

#include <gtest/gtest.h>

using velmo::core::AnswerEngineError;
using velmo::core::AnswerRequest;
using velmo::core::EngineAvailability;

namespace {

// The code is a string and the message is not empty, which is the shape relayMessage() accepts;
// description() then shows the message alone, without the HTTP status.
const QString relayError =
    QStringLiteral(R"({"error": {"code": "quota", "message": "Your plan is used up."}})");

// Covers both the fixed wordings and the steps by which an HTTP body becomes text: a relay message
// alone, then a server message after the status, then the body itself.
TEST(AnswerEngineError, DescriptionsOfEveryCase) {
    // Far longer than the 300 characters kept from a server message or a plain body, so both paths
    // have to cut it.
    const QString thousand(1000, u'x');
    struct Case {
        AnswerEngineError error;
        QString description;
    };
    // A numeric code makes the 502 reply an ordinary server message, so the status stays in front.
    // Without a usable message the raw JSON is shown. Text is trimmed first, so a body of line
    // breaks and spaces leaves only "HTTP 500." with no colon. In the combining-accent row the
    // input has 302 UTF-16 units but 301 visible characters; the result keeps 300 visible ones,
    // the accented e and 299 x, which are 301 units. Cutting by units would keep one x fewer.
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
         "The model server returned HTTP 502: Busy"},
        {AnswerEngineError::http(502, R"({"error": {"code": 7}})"),
         R"(The model server returned HTTP 502: {"error": {"code": 7}})"},
        {AnswerEngineError::http(404, R"({"error": "  model \"x\" not found\n"})"),
         R"(The model server returned HTTP 404: model "x" not found)"},
        {AnswerEngineError::http(400, R"({"error": {"message": ")" + thousand + R"("}})"),
         "The model server returned HTTP 400: " + QString(300, u'x')},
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

// Proxies and gateways answer with a web page; its source would fill the answer card.
TEST(AnswerEngineError, AWebPageBodyIsDescribedByTheReasonItGives) {
    // Title and heading carry the same words, so the expected text contains them once and without
    // the server name below the rule.
    const QString nginx = QStringLiteral(
        "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad "
        "Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n");
    // Has neither a title nor a heading, so there is no reason to quote and the description falls
    // back to the status alone, not to the 3000 characters of page text.
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><style>body{}</style></head><body>") +
                         QString(3000, u'x') + QStringLiteral("</body></html>");
    // The 503 row mixes tag case, puts white space before the doctype and an attribute on the
    // heading: tags must match in either case, the line break and spaces inside the heading
    // collapse to one space, and entities are decoded. The 400 row only contains a tag without
    // being a page, so its text is kept as it came.
    const struct {
        int status;
        QString body;
        QString description;
    } cases[] = {
        {502, nginx, QStringLiteral("The model server returned HTTP 502: 502 Bad Gateway")},
        {503,
         QStringLiteral("\n <!doctype html><HTML><body><H1 class=\"x\">Service\n  Unavailable &amp; "
                        "&lt;busy&gt;</H1></body></HTML>"),
         QStringLiteral("The model server returned HTTP 503: Service Unavailable & <busy>")},
        {504, page, QStringLiteral("The model server returned HTTP 504.")},
        {400, QStringLiteral("<b>bad</b> request"),
         QStringLiteral("The model server returned HTTP 400: <b>bad</b> request")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnswerEngineError::http(c.status, c.body).description(), c.description);
    }
}

// A relay message is shown without its status, so the shape has to be strict: a top-level object
// whose "error" is an object with a string code and a non-empty string message.
TEST(AnswerEngineError, RelayMessageOnlyFromTheExactShape) {
    struct Case {
        const char* body;
        std::optional<QString> message;
    };
    // The code may be empty but has to be a string: 429 as a number is rejected although the
    // message beside it is fine. The same object wrapped in a list is rejected too.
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
        // The streamed body names the failing row, since the loop reports the same source line for
        // each of them.
        EXPECT_EQ(AnswerEngineError::relayMessage(c.body), c.message) << c.body;
    }
}

// Looser than the relay shape: the code may be null, a number or absent, because the message is
// shown after the HTTP status.
TEST(AnswerEngineError, ServerMessageFromTheShapesModelServersSend) {
    struct Case {
        const char* body;
        std::optional<QString> message;
    };
    // Three shapes give a message: "error" as an object with a message, "error" as a string, and a
    // flat object marked "object": "error". The marker matters, as the same flat shape with "list"
    // or without the member gives nothing. Empty strings count as no message, which lets
    // description() fall back to the raw body.
    const std::vector<Case> cases = {
        {R"({"error": {"message": "not found", "type": "api_error", "param": null, "code": null}})",
         QStringLiteral("not found")},
        {R"({"error": {"code": 401, "message": "Invalid key"}})", QStringLiteral("Invalid key")},
        {R"({"error": {"code": "quota", "message": "Used up."}})", QStringLiteral("Used up.")},
        {R"({"error": "Model is unloaded."})", QStringLiteral("Model is unloaded.")},
        {R"({"object": "error", "message": "The model `m` does not exist.", "code": 404})",
         QStringLiteral("The model `m` does not exist.")},
        {R"({"object": "list", "message": "Not an error."})", std::nullopt},
        {R"({"message": "No object member."})", std::nullopt},
        {R"({"error": {"message": ""}})", std::nullopt},
        {R"({"error": ""})", std::nullopt},
        {R"({"error": {"code": 500}})", std::nullopt},
        {R"({"error": 500})", std::nullopt},
        {R"(["error"])", std::nullopt},
        {"<html>Bad Gateway</html>", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnswerEngineError::serverMessage(c.body), c.message) << c.body;
    }
}

// Servers mark an overflow in different ways, so a type, a code or the wording of the message is
// enough by itself.
TEST(AnswerEngineError, ContextOverflowFromItsMarkersOrItsMessage) {
    // The "too big" row passes by its type alone and the "Too many tokens." row by its code alone.
    // The rows with neither marker pass by phrases such as "context window", and "Context Length"
    // shows that case does not matter. The last row has the right words but is not JSON, so it
    // does not count.
    const std::vector<std::pair<const char*, bool>> cases = {
        {R"json({"error": {"code": 400, "message": "request (9000 tokens) exceeds the available context size (8192 tokens)", "type": "exceed_context_size_error"}})json",
         true},
        {R"({"error": {"code": 400, "message": "too big", "type": "exceed_context_size_error"}})", true},
        {R"({"error": {"message": "Too many tokens.", "code": "context_length_exceeded"}})", true},
        {R"({"error": "The number of tokens to keep from the initial prompt is greater than the Context Length."})",
         true},
        {R"({"object": "error", "message": "This model's maximum context length is 4096 tokens.", "code": 400})",
         true},
        {R"({"error": {"message": "Prompt does not fit the context window"}})", true},
        {R"({"error": {"message": "model "x" not found", "type": "not_found_error"}})", false},
        {R"({"error": {"message": "invalid temperature"}})", false},
        {"the context length is exceeded", false},
    };
    for (const auto& [body, overflow] : cases) {
        EXPECT_EQ(AnswerEngineError::reportsContextOverflow(body), overflow) << body;
    }
}

TEST(AnswerEngineError, EqualityComparesCaseAndPayloads) {
    EXPECT_EQ(AnswerEngineError::http(500, "a"), AnswerEngineError::http(500, "a"));
    EXPECT_NE(AnswerEngineError::http(500, "a"), AnswerEngineError::http(502, "a"));
    // The text is the same in both, so only the case can tell them apart.
    EXPECT_NE(AnswerEngineError::unavailable("a"), AnswerEngineError::refused("a"));
    EXPECT_EQ(AnswerEngineError::emptyResponse(), AnswerEngineError::emptyResponse());
}

// Equality has to keep "no image" apart from "an image of no bytes", so the optional itself is
// compared and not just its contents.
TEST(AnswerRequest, AnAbsentImageDiffersFromAnEmptyOne) {
    const AnswerRequest withoutImage{"i", "p", std::nullopt, 260, 0.4};
    AnswerRequest withEmptyImage = withoutImage;
    // Assigning even a null QByteArray engages the optional, which is what makes the two requests
    // differ.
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
    // An empty reason still means unavailable, so readiness must not be derived from the reason
    // being empty.
    EXPECT_FALSE(EngineAvailability::unavailable("").isReady());
}

} // namespace
