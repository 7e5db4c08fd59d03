// Parsing throughput of a streamed chat-completions reply: line splitting and event parsing over
// 10 MB of typical events, fed in socket-sized pieces.
#include "AI/EventStreamLineSplitter.h"
#include "AI/ServerSentEventParser.h"

#include <benchmark/benchmark.h>

namespace {

using velmo::core::EventStreamLineSplitter;
using velmo::core::ServerSentEventParser;

// The stream comes out slightly longer than asked: the loop stops at the first event that reaches
// the size, and the end marker follows. The extra 512 bytes reserved hold that overshoot, so the
// buffer does not grow while it is filled.
QByteArray chatCompletionStream(qsizetype bytes) {
    static const char* words[] = {"The",   " answer", " depends", " on",      " the", " trade",
                                  "-offs", ",",       " but",     " usually", " a",   " hash",
                                  " map",  " is",     " fine",    ".\n\n"};
    QByteArray stream;
    stream.reserve(bytes + 512);
    stream += "data: {\"id\":\"chatcmpl-9x\",\"object\":\"chat.completion.chunk\",\"created\":1750000000,"
              "\"model\":\"gpt-4o-mini\",\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\","
              "\"content\":\"\"},"
              "\"finish_reason\":null}]}\n\n";
    for (std::size_t i = 0; stream.size() < bytes; ++i) {
        QByteArray word = words[i % std::size(words)];
        // The last word holds two real newlines. Left raw they would end the event in the middle
        // of its JSON string, so they become the two characters of a JSON escape.
        word.replace("\n", "\\n");
        stream +=
            "data: {\"id\":\"chatcmpl-9x\",\"object\":\"chat.completion.chunk\",\"created\":1750000000,"
            "\"model\":\"gpt-4o-mini\",\"system_fingerprint\":\"fp_0ba0d124f1\",\"choices\":[{\"index\":0,"
            "\"delta\":{\"content\":\"" +
            word + "\"},\"logprobs\":null,\"finish_reason\":null}]}\n\n";
    }
    stream += "data: [DONE]\n\n";
    return stream;
}

void BM_ParseChatCompletionStream(benchmark::State& state) {
    const QByteArray stream = chatCompletionStream(10 * 1000 * 1000);
    const qsizetype pieceSize = state.range(0);
    std::int64_t deltas = 0;
    for (auto _ : state) {
        // Both objects keep state between calls, so each iteration starts with new ones and parses
        // the stream from its beginning.
        EventStreamLineSplitter splitter;
        ServerSentEventParser parser;
        qsizetype text = 0;
        const auto onLine = [&](QByteArrayView line) {
            for (const auto& event : parser.consume(line)) {
                text += event.text.size();
                ++deltas;
            }
        };
        // The last piece is usually shorter than the others; the minimum keeps the slice inside
        // the stream.
        for (qsizetype at = 0; at < stream.size(); at += pieceSize) {
            splitter.feed(QByteArrayView(stream).sliced(at, std::min(pieceSize, stream.size() - at)), onLine);
        }
        splitter.finish(onLine);
        // The summed text length is handed over so that the optimiser cannot drop the parsing as
        // unused work.
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    // The count runs over all iterations, and kIsRate divides it by the measured time.
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(deltas), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseChatCompletionStream)->Arg(1400)->Arg(16384)->Unit(benchmark::kMillisecond);

} // namespace
