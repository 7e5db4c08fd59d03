/*
 * Feeds lines of a streamed chat reply to the parser and compares the events it returns, whole and
 * in order. The first table gives one line to a fresh parser. The second gives several lines to
 * one parser and then ends the body, so it covers what the parser keeps between lines: data lines
 * that are not yet a whole event, and the first half of a surrogate pair waiting for the second.
 */
#include "AI/ServerSentEventParser.h"

#include <gtest/gtest.h>

namespace velmo::core {
namespace {

using Event = ServerSentEventParser::Event;

// One line and exactly what a single consume() must return for it. An empty list means that the
// line gives nothing by itself; the parser may still be keeping it for a later line.
struct Case {
    // Also becomes the last part of the test's name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    QByteArray line;
    std::vector<Event> events;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing test would print the struct as raw bytes.
void PrintTo(const Case& value, std::ostream* out) {
    *out << value.name;
}

class ServerSentEventParserTable : public testing::TestWithParam<Case> {};

// finish() is not called here, so text that the parser holds back does not show up in these rows.
TEST_P(ServerSentEventParserTable, ReadsLine) {
    EXPECT_EQ(ServerSentEventParser().consume(GetParam().line), GetParam().events) << GetParam().name;
}

// Expected when an error is reported but no message can be read from it: the message is absent, is
// a number, or the error line is not JSON. An empty message is still a message and stays empty.
const QString providerError = QStringLiteral("The model provider reported an error.");

// The prefix and the done marker are case-sensitive. Each choice gives its delta's content, or its
// message's content when the delta is missing or empty. One entry that is not an object spoils the
// whole line: choicesWithNonObject gives nothing, although its first choice holds "a". An error
// beats the choices beside it unless it is null. The bytes around unicodeSpacesTrimmed are U+00A0
// and U+3000. The 100000 open brackets must be refused without using up the stack, as a parser
// that recurses without a limit would.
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
        Case{"errorAsString",
             R"(data: {"error":"boom","choices":[{"delta":{"content":"a"}}]})",
             {Event::failure(QStringLiteral("boom"))}},
        Case{"errorAsNullIgnored",
             R"(data: {"error":null,"choices":[{"delta":{"content":"a"}}]})",
             {Event::delta(QStringLiteral("a"))}},
        Case{"errorLineWithMessage",
             R"(error: {"code":500,"message":"failed to load model","type":"server_error"})",
             {Event::failure(QStringLiteral("failed to load model"))}},
        Case{"errorLineWithErrorObject",
             R"(error: {"error":{"code":503,"message":"Loading model"}})",
             {Event::failure(QStringLiteral("Loading model"))}},
        Case{"errorLineWithErrorString",
             R"(error:{"error":"out of memory"})",
             {Event::failure(QStringLiteral("out of memory"))}},
        Case{"errorLineWithoutMessage", "error: {\"code\":500}", {Event::failure(providerError)}},
        Case{"errorLineNotJson", "error: it broke", {Event::failure(providerError)}},
        Case{"truncatedJson", R"(data: {"choices":[{"delta":{"content":"a"})", {}},
        Case{"arrayAtTop", R"(data: [{"choices":[]}])", {}}, Case{"stringAtTop", R"(data: "text")", {}},
        Case{"choicesNotArray", R"(data: {"choices":{"delta":{"content":"a"}}})", {}},
        Case{"choicesWithNonObject", R"(data: {"choices":[{"delta":{"content":"a"}},1]})", {}},
        Case{"invalidUtf8",
             "data: {\"choices\":[{\"delta\":{\"content\":\"caf\xFF\"}}]}",
             {Event::failure(QStringLiteral("The model server sent text that is not valid UTF-8."))}},
        Case{"deeplyNested", "data: " + QByteArray(100000, '['), {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Lines fed in order to one parser, then the end of the body.
struct Sequence {
    const char* name;
    // Given without line ends; an empty entry is the blank line that closes an event.
    std::vector<QByteArray> lines;
    // Everything from consume() and finish() in one list, so a row does not say which call gave
    // which event.
    std::vector<Event> events;
};

void PrintTo(const Sequence& value, std::ostream* out) {
    *out << value.name;
}

class ServerSentEventParserSequences : public testing::TestWithParam<Sequence> {};

// The parser must live through the whole loop, because an event or a surrogate pair can be spread
// over several lines.
TEST_P(ServerSentEventParserSequences, ReadsLinesInOrder) {
    ServerSentEventParser parser;
    std::vector<Event> events;
    for (const QByteArray& line : GetParam().lines) {
        for (auto& event : parser.consume(line)) {
            events.push_back(std::move(event));
        }
    }
    // Has to follow the last line: an event that never got its blank line must be read by now, and
    // a high half still held comes out as a replacement character.
    for (auto& event : parser.finish()) {
        events.push_back(std::move(event));
    }
    EXPECT_EQ(events, GetParam().events);
}

QByteArray content(const QByteArray& escaped) {
    return R"(data: {"choices":[{"delta":{"content":")" + escaped + R"("}}]})";
}

const QString replacement(QChar::ReplacementCharacter);

// In loneHalvesBecomeReplacements, "a" comes out and its high half is held; "b" is no partner, so
// the next delta is U+FFFD and "b". In the third line the low half before "c" has no partner, and
// the low-high pair after it is in the wrong order, which makes three replacements. The half after
// "e" is let go by finish(). A held half gives no empty delta, as highHalfAloneInItsEvent shows,
// and it comes out before an error so that the order of the text is kept.
INSTANTIATE_TEST_SUITE_P(
    Events, ServerSentEventParserSequences,
    testing::Values(
        Sequence{"eventOverTwoDataLines",
                 {R"(data: {"choices":[{"delta":)", R"(data: {"content":"Hel"}}]})", ""},
                 {Event::delta(QStringLiteral("Hel"))}},
        Sequence{"prettyPrintedEventWithCommentInside",
                 {"data: {", R"(data:   "choices": [{"delta": {"content": "lo"}}])", ": ping", "data: }", "",
                  content("!")},
                 {Event::delta(QStringLiteral("lo")), Event::delta(QStringLiteral("!"))}},
        Sequence{"linesJoinedByLineFeeds",
                 {R"(data: {"choices":[{"delta":{"content":)", R"(data: "a
b"}}]})",
                  ""},
                 {Event::delta(QStringLiteral("a\nb"))}},
        Sequence{"eventWithoutItsBlankLineReadAtTheEnd",
                 {R"(data: {"choices":[{"delta":)", R"(data: {"content":"end"}}]})"},
                 {Event::delta(QStringLiteral("end"))}},
        Sequence{"wholeLinesWithoutBlankLinesEachReadAtOnce",
                 {"data: {not json", "data: []", content("A"), content("B")},
                 {Event::delta(QStringLiteral("A")), Event::delta(QStringLiteral("B"))}},
        Sequence{"unusableEventGivesNothing",
                 {"data: {", "data: nonsense", "", content("C")},
                 {Event::delta(QStringLiteral("C"))}},
        Sequence{"surrogateHalvesInTwoEvents",
                 {content(R"(Smile \ud83d)"), content(R"(\ude00 please)")},
                 {Event::delta(QStringLiteral("Smile ")), Event::delta(QStringLiteral("\U0001F600 please"))}},
        Sequence{"highHalfAloneInItsEvent",
                 {content(R"(\ud83d)"), content(R"(\ude00)")},
                 {Event::delta(QStringLiteral("\U0001F600"))}},
        Sequence{"pairInOneEventStaysAPair",
                 {content(R"(\ud83d\ude00)")},
                 {Event::delta(QStringLiteral("\U0001F600"))}},
        Sequence{
            "loneHalvesBecomeReplacements",
            {content(R"(a\ud83d)"), content("b"), content(R"(\ude00c\udc00\ud800d)"), content(R"(e\ud83d)")},
            {Event::delta(QStringLiteral("a")), Event::delta(QStringLiteral("\uFFFDb")),
             Event::delta(QStringLiteral("\uFFFDc\uFFFD\uFFFDd")), Event::delta(QStringLiteral("e")),
             Event::delta(replacement)}},
        Sequence{"heldHalfLetGoBeforeAnError",
                 {content(R"(x\ud83d)"), R"(data: {"error":"gone"})"},
                 {Event::delta(QStringLiteral("x")), Event::delta(replacement),
                  Event::failure(QStringLiteral("gone"))}},
        Sequence{"errorLineAfterText",
                 {content("Part"), R"(error: {"message":"slot lost"})"},
                 {Event::delta(QStringLiteral("Part")), Event::failure(QStringLiteral("slot lost"))}}),
    [](const testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::core
