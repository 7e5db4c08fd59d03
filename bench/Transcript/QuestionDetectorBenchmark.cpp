/*
 * Times two QuestionDetector calls, looksLikeQuestion and substance, on the same 700-character
 * remark, which is built before the timed loop so that only the detector's work is measured.
 */
#include "Text/TextRules.h"
#include "Transcript/QuestionDetector.h"

#include <benchmark/benchmark.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

// About 700 characters of sentences that ask nothing, so every rule runs to its end.
QString remark() {
    const QString sentence =
        u"Okay, so the team rewrote the ingestion layer last quarter and the latency dropped a lot. "_s;
    QString text;
    // The sentence has 90 characters, so eight copies make 720, and the cut to 700 graphemes ends
    // inside the last one.
    while (text.size() < 700) {
        text += sentence;
    }
    return text::graphemePrefix(text, 700);
}

void BM_LooksLikeQuestion700(benchmark::State& state) {
    const QString text = remark();
    state.counters["characters"] = double(text::graphemeCount(text));
    for (auto _ : state) {
        benchmark::DoNotOptimize(QuestionDetector::looksLikeQuestion(text));
    }
}
BENCHMARK(BM_LooksLikeQuestion700)->Unit(benchmark::kMicrosecond);

void BM_Substance700(benchmark::State& state) {
    const QString text = remark();
    for (auto _ : state) {
        benchmark::DoNotOptimize(QuestionDetector::substance(text));
    }
}
BENCHMARK(BM_Substance700)->Unit(benchmark::kMicrosecond);

} // namespace
