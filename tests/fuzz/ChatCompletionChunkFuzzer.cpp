#include "AI/ServerSentEventParser.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using velmo::core::ServerSentEventParser;

// One chunk of a streamed chat completion, the JSON object of a "data:" line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray chunk(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ServerSentEventParser parser;
    for (const QByteArray& line : {QByteArray("data: ") + chunk, chunk}) {
        const auto events = parser.consume(line);
        for (const auto& event : events) {
            const bool failure = event.kind == ServerSentEventParser::Event::Kind::failure;
            // A failure stands alone; a piece of text is never empty.
            if ((failure && events.size() != 1) ||
                (event.kind == ServerSentEventParser::Event::Kind::delta && event.text.isEmpty())) {
                std::abort();
            }
        }
    }
    return 0;
}
