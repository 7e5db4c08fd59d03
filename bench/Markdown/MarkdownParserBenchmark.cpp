/*
 * Times the Markdown parser's full parse and its plain-text conversion on inputs of two sizes, ten
 * times apart. Each benchmark builds its text before the timed loop and reports its size argument
 * as N, from which the library fits how the time grows.
 */
#include "Markdown/MarkdownParser.h"

#include <benchmark/benchmark.h>

using namespace velmo::core;

namespace {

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
    // The loop leaves at least `length` characters, which `first` requires; the cut can fall
    // inside a piece, so the text may end in unclosed markup.
    return text.first(length);
}

void parse(benchmark::State& state) {
    const QString text = answer(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MarkdownParser::parse(text));
    }
    state.SetComplexityN(state.range(0));
}

void plainText(benchmark::State& state) {
    const QString text = answer(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MarkdownParser::plainText(text));
    }
    state.SetComplexityN(state.range(0));
}

// Paragraphs of "[" that nothing closes, the worst case of link removal.
void plainTextOfUnclosedBrackets(benchmark::State& state) {
    // One paragraph is 10 + 6000 + 2 = 6012 characters, so the argument 160 gives 961,920.
    const QString paragraph = QStringLiteral("[link](u) ") + QString(6000, u'[') + QStringLiteral("\n\n");
    const QString text = paragraph.repeated(static_cast<qsizetype>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MarkdownParser::plainText(text));
    }
    // N counts paragraphs here, not characters; their fixed length keeps the two proportional.
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(parse)->Arg(4000)->Arg(40000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(plainText)->Arg(4000)->Arg(40000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(plainTextOfUnclosedBrackets)->Arg(16)->Arg(160)->Unit(benchmark::kMillisecond)->Complexity();
