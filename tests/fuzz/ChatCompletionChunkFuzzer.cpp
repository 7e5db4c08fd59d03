#include "AI/ServerSentEventParser.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using velmo::core::ServerSentEventParser;

namespace {

// Every event a parser gives for one input: a text piece is never empty, a failure stands alone
// among the events of one call, and no text holds a lone surrogate half.
void check(const std::vector<ServerSentEventParser::Event>& events) {
    for (const auto& event : events) {
        const bool failure = event.kind == ServerSentEventParser::Event::Kind::failure;
        if ((failure && events.size() != 1) ||
            (event.kind == ServerSentEventParser::Event::Kind::delta && event.text.isEmpty())) {
            std::abort();
        }
        for (qsizetype i = 0; i < event.text.size(); ++i) {
            const QChar unit = event.text.at(i);
            if (unit.isHighSurrogate() &&
                (i + 1 == event.text.size() || !event.text.at(i + 1).isLowSurrogate())) {
                std::abort();
            }
            if (unit.isLowSurrogate() && (i == 0 || !event.text.at(i - 1).isHighSurrogate())) {
                std::abort();
            }
        }
    }
}

} // namespace

// One chunk of a streamed chat completion, the JSON object of a "data:" line; also the same
// bytes as a bare line and as a whole reply sent without streaming.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray chunk(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& line : {QByteArray("data: ") + chunk, chunk}) {
        ServerSentEventParser parser;
        check(parser.consume(line));
        check(parser.finish());
    }
    ServerSentEventParser parser;
    check(parser.consumeDocument(chunk));
    return 0;
}
