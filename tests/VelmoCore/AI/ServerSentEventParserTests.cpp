#include "AI/ServerSentEventParser.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using Event = ServerSentEventParser::Event;

struct Case {
    const char* name;
    QByteArray line;
    std::vector<Event> events;
};

void PrintTo(const Case& value, std::ostream* out) {
    *out << value.name;
}

class ServerSentEventParserTable : public testing::TestWithParam<Case> {};

TEST_P(ServerSentEventParserTable, ReadsLine) {
    EXPECT_EQ(ServerSentEventParser().consume(GetParam().line), GetParam().events) << GetParam().name;
}

const QString providerError = QStringLiteral("The model provider reported an error.");

INSTANTIATE_TEST_SUITE_P(
    Lines, ServerSentEventParserTable,
    testing::Values(
        Case{"done", "data: [DONE]", {Event::done()}},
        Case{"doneWithoutBlank", "data:[DONE]", {Event::done()}},
        Case{"doneInLowerCaseIsNoMarker", "data: [done]", {}},
        Case{"delta",
             R"(data: {"choices":[{"delta":{"content":" Hello,\n  world "}}]})",
             {Event::delta(QStringLiteral(" Hello,\n  world "))}},
        Case{"leadingBlanksAndTabs",
             "  \t data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]} \t",
             {Event::delta(QStringLiteral("a"))}},
        Case{"unicodeSpacesTrimmed",
             "\xC2\xA0"
             R"(data: {"choices":[{"delta":{"content":"é"}}]})"
             "\xE3\x80\x80",
             {Event::delta(QStringLiteral("é"))}},
        Case{"prefixInCapitals", R"(DATA: {"choices":[{"delta":{"content":"a"}}]})", {}},
        Case{"comment", ": keep-alive", {}}, Case{"eventField", "event: message", {}}, Case{"blank", "", {}},
        Case{"emptyContent", R"(data: {"choices":[{"delta":{"content":""}}]})", {}},
        Case{"roleOnly", R"(data: {"choices":[{"delta":{"role":"assistant"}}]})", {}},
        Case{"deltaThenMessageFallback",
             R"(data: {"choices":[{"delta":{"content":"one"}},{"message":{"content":"two"}}]})",
             {Event::delta(QStringLiteral("one")), Event::delta(QStringLiteral("two"))}},
        Case{"deltaWinsOverMessage",
             R"(data: {"choices":[{"delta":{"content":"d"},"message":{"content":"m"}}]})",
             {Event::delta(QStringLiteral("d"))}},
        Case{"emptyDeltaFallsBackToMessage",
             R"(data: {"choices":[{"delta":{"content":""},"message":{"content":"m"}}]})",
             {Event::delta(QStringLiteral("m"))}},
        Case{"errorWithMessageBeatsChoices",
             R"(data: {"error":{"message":"Rate limited"},"choices":[{"delta":{"content":"a"}}]})",
             {Event::failure(QStringLiteral("Rate limited"))}},
        Case{"errorWithEmptyMessage", R"(data: {"error":{"message":""}})", {Event::failure(QString())}},
        Case{"errorWithoutMessage", R"(data: {"error":{"code":500}})", {Event::failure(providerError)}},
        Case{"errorWithNumberMessage", R"(data: {"error":{"message":42}})", {Event::failure(providerError)}},
        Case{"errorAsStringIgnored",
             R"(data: {"error":"boom","choices":[{"delta":{"content":"a"}}]})",
             {Event::delta(QStringLiteral("a"))}},
        Case{"truncatedJson", R"(data: {"choices":[{"delta":{"content":"a"})", {}},
        Case{"arrayAtTop", R"(data: [{"choices":[]}])", {}}, Case{"stringAtTop", R"(data: "text")", {}},
        Case{"choicesNotArray", R"(data: {"choices":{"delta":{"content":"a"}}})", {}},
        Case{"choicesWithNonObject", R"(data: {"choices":[{"delta":{"content":"a"}},1]})", {}},
        Case{"invalidUtf8", "data: {\"choices\":[{\"delta\":{\"content\":\"\xFF\"}}]}", {}},
        Case{"deeplyNested", "data: " + QByteArray(100000, '['), {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::core
