#include "Markdown/MarkdownStream.h"

#include <benchmark/benchmark.h>

using namespace velmo::core;

namespace {

constexpr qsizetype pieceLength = 5;
constexpr int piecesPerAnswer = 100;

// An answer of the usual shape: headings, paragraphs with inline markup, nested lists, a fence.
QString answer(qsizetype length) {
    const QString piece = QStringLiteral(
        "## Approach\n\nStart with **the goal** and *why* it matters, then [the plan](https://x.test).\n"
        "1. First step with `code`\n2. Second step\n  - a detail\n  - another detail\n"
        "> A quoted line\n\n```swift\nlet x = 1\n```\n---\n");
    QString text;
    while (text.size() < length) {
        text += piece;
    }
    return text.first(length);
}

// One piece of 5 characters appended to an answer of the given length; the answer starts again,
// outside the timing, every 100 pieces. A piece should cost the same however long the answer is.
void streamedPiece(benchmark::State& state) {
    const qsizetype length = state.range(0);
    const QString text = answer(length + piecesPerAnswer * pieceLength);
    MarkdownStream stream;
    int piece = piecesPerAnswer;
    for (auto _ : state) {
        if (piece == piecesPerAnswer) {
            state.PauseTiming();
            stream.setText(text.first(length));
            piece = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(
            stream.append(QStringView(text).sliced(length + piece * pieceLength, pieceLength)));
        ++piece;
    }
}

} // namespace

BENCHMARK(streamedPiece)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
