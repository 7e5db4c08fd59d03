#include "AI/EventStreamLineSplitter.h"
#include "AI/ServerSentEventParser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using velmo::core::EventStreamLineSplitter;
using velmo::core::ServerSentEventParser;

namespace {

QList<QByteArray> lines(const QList<QByteArrayView>& pieces) {
    QList<QByteArray> result;
    EventStreamLineSplitter splitter;
    const auto collect = [&](QByteArrayView line) { result.append(line.toByteArray()); };
    for (const QByteArrayView piece : pieces) {
        if (splitter.feed(piece, collect)) {
            std::abort();
        }
    }
    splitter.finish(collect);
    return result;
}

} // namespace

// A streamed body as it arrives: the first byte chooses where the network cuts it into pieces,
// which must not change the lines; each line then goes to the event parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned cut = data[0] % 8 + 1;
    const QByteArrayView body(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    QList<QByteArrayView> pieces;
    for (qsizetype start = 0; start < body.size(); start += cut) {
        pieces.append(body.sliced(start, std::min<qsizetype>(cut, body.size() - start)));
    }
    const QList<QByteArray> whole = lines({body});
    if (lines(pieces) != whole) {
        std::fprintf(stderr, "cutting the body into pieces of %u bytes changed its lines\n", cut);
        std::abort();
    }

    ServerSentEventParser parser;
    for (const QByteArray& line : whole) {
        parser.consume(line);
    }
    parser.finish();
    return 0;
}
