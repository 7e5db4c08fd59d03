#include "Transcript/TranscriptAssembler.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

const QStringList vocabulary = {
    u"the"_s,      u"service"_s, u"we"_s,     u"built"_s,   u"handles"_s, u"requests"_s, u"from"_s,
    u"clients"_s,  u"and"_s,     u"caches"_s, u"results"_s, u"in"_s,      u"memory"_s,   u"so"_s,
    u"latency"_s,  u"stays"_s,   u"low"_s,    u"during"_s,  u"peaks"_s,   u"über"_s,     u"naïve"_s,
    u"database"_s, u"queries"_s, u"were"_s,   u"slow"_s,    u"because"_s, u"of"_s,       u"locks"_s,
};

QString sentence(QRandomGenerator& random, int words) {
    QStringList picked;
    for (int i = 0; i < words; ++i) {
        picked.append(vocabulary[random.bounded(qsizetype(vocabulary.size()))]);
    }
    return picked.join(u' ') + u'.';
}

// Two hours of conversation: 3,000 segments of 8 to 24 words, 2.4 s apart, in runs of one speaker.
TranscriptAssembler twoHourTranscript() {
    QRandomGenerator random(42);
    QList<TranscriptSegment> segments;
    Speaker speaker = Speaker::them;
    for (int i = 0; i < 3000; ++i) {
        if (random.bounded(3) == 0) {
            speaker = speaker == Speaker::me ? Speaker::them : Speaker::me;
        }
        const double start = i * 2.4;
        segments.append({QString::number(i), u"session"_s, speaker, sentence(random, 8 + random.bounded(17)),
                         start, start + 2.0});
    }
    return TranscriptAssembler(u"session"_s, {}, segments);
}

constexpr double transcriptEnd = 3000 * 2.4;

// A volatile line that changes on every update (for `me` after the echo test), then the turns the live
// session publishes (and holds on to until the next update).
void volatileUpdate(benchmark::State& state, Speaker speaker) {
    auto assembler = twoHourTranscript();
    // Words the transcript does not hold, so that the line is kept rather than dropped as echo.
    const QString lines[] = {u"I would probably start with a bounded queue per worker thread"_s,
                             u"I would probably start with a bounded queue per worker thread and"_s};
    int i = 0;
    QList<TranscriptTurn> published;
    for (auto _ : state) {
        const SpeechUpdate update{lines[i++ % 2], false, transcriptEnd, transcriptEnd + 1.5};
        benchmark::DoNotOptimize(assembler.apply(update, speaker, 0));
        published = assembler.turns(true);
        benchmark::DoNotOptimize(published);
    }
}

void BM_VolatileUpdateOfMeAndTurns(benchmark::State& state) {
    volatileUpdate(state, Speaker::me);
}
BENCHMARK(BM_VolatileUpdateOfMeAndTurns)->Unit(benchmark::kMicrosecond);

void BM_VolatileUpdateOfThemAndTurns(benchmark::State& state) {
    volatileUpdate(state, Speaker::them);
}
BENCHMARK(BM_VolatileUpdateOfThemAndTurns)->Unit(benchmark::kMicrosecond);

// A final update commits a segment at the end; 1,000 iterations grow the transcript to 4,000.
void BM_FinalUpdateOfMeAndTurns(benchmark::State& state) {
    auto assembler = twoHourTranscript();
    QRandomGenerator random(9);
    double at = transcriptEnd;
    QList<TranscriptTurn> published;
    for (auto _ : state) {
        const SpeechUpdate update{sentence(random, 12), true, at, at + 2};
        at += 2.4;
        benchmark::DoNotOptimize(assembler.apply(update, Speaker::me, 0));
        published = assembler.turns(true);
        benchmark::DoNotOptimize(published);
    }
}
BENCHMARK(BM_FinalUpdateOfMeAndTurns)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// Building a transcript over stored segments, as the export and the review screen do.
void BM_AssembleTwoHoursOfStoredSegments(benchmark::State& state) {
    const auto stored = twoHourTranscript().segments();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranscriptAssembler(u"session"_s, {}, stored).turns(false));
    }
}
BENCHMARK(BM_AssembleTwoHoursOfStoredSegments)->Unit(benchmark::kMicrosecond);

void BM_TurnsOfTwoHours(benchmark::State& state) {
    const auto assembler = twoHourTranscript();
    for (auto _ : state) {
        benchmark::DoNotOptimize(assembler.turns(true));
    }
}
BENCHMARK(BM_TurnsOfTwoHours)->Unit(benchmark::kMicrosecond);

} // namespace
