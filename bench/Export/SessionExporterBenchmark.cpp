/*
 * Measures exporting one long session as Markdown, plain text and JSON. The three benchmarks share
 * a fixture that is built on first use and only read afterwards, so they work on identical data.
 * Each iteration produces a complete export.
 */
#include "Export/SessionExporter.h"
#include "Runtime/SystemClock.h"

#include <benchmark/benchmark.h>

using namespace velmo::core;

namespace {

// A two-hour session: 3,000 segments of alternating speakers, 50 answers in Markdown. The text
// forms include merging the segments into turns.
struct LongSession {
    Session session;
    QList<TranscriptSegment> segments;
    QList<AIMessage> messages;
};

const LongSession& longSession() {
    // The static is initialised once, by the first benchmark that asks, before its timed loop
    // starts. Callers get a const reference, so none can change the data for the next.
    static const LongSession fixture = [] {
        LongSession result;
        // Seconds since the epoch, fixed instead of taken from the clock, so that the session's
        // times are the same in each run.
        const double start = 1772460309.0;
        result.session.id = QStringLiteral("S");
        result.session.title = QStringLiteral("Long meeting");
        result.session.kind = SessionKind::meeting;
        result.session.createdAt = start;
        result.session.startedAt = start;
        result.session.endedAt = start + 7200;
        for (int index = 0; index < 3000; ++index) {
            // Strict alternation means that no two neighbouring segments share a speaker, so
            // merging by speaker has nothing to join and as many turns as segments remain to be
            // written.
            const Speaker speaker = index % 2 == 0 ? Speaker::them : Speaker::me;
            const QString id = QStringLiteral("G-%1").arg(index);
            const QString text =
                QStringLiteral("Sentence number %1 of the meeting, with a few more words in it.").arg(index);
            // The last segment starts at 2,999 * 2.4 = 7,197.6 s and lasts 2 s, which still lies
            // within the 7,200 s of the session.
            const double at = start + index * 2.4;
            result.segments.append(TranscriptSegment{id, result.session.id, speaker, text, at, at + 2});
        }
        for (int index = 0; index < 50; ++index) {
            // Answers are 140 s apart, the last at 6,860 s, so they are spread among the segments.
            // Their text mixes bold, emphasis, nested and numbered lists and a link to exercise
            // the Markdown handling.
            result.messages.append(AIMessage{
                QStringLiteral("M-%1").arg(index), result.session.id, AIMessageKind::answer,
                QStringLiteral("Question %1?").arg(index),
                QStringLiteral(
                    "**Short answer.**\n\n- First point with *emphasis*\n- Second point\n  - detail\n\n"
                    "1. Step one\n2. Step two [link](https://x.test)\n"),
                AIMessageStatus::complete, QStringLiteral("Engine"), std::nullopt, start + index * 140});
        }
        return result;
    }();
    return fixture;
}

void exportMarkdown(benchmark::State& state) {
    const auto& fixture = longSession();
    for (auto _ : state) {
        // The local time zone is passed in, so printed times can differ between machines although
        // the fixture does not.
        benchmark::DoNotOptimize(SessionExporter::markdown(fixture.session, fixture.segments,
                                                           fixture.messages, QTimeZone::systemTimeZone(),
                                                           SystemClock::shared()));
    }
}

void exportPlainText(benchmark::State& state) {
    const auto& fixture = longSession();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SessionExporter::plainText(fixture.session, fixture.segments,
                                                            fixture.messages, QTimeZone::systemTimeZone(),
                                                            SystemClock::shared()));
    }
}

void exportJson(benchmark::State& state) {
    const auto& fixture = longSession();
    for (auto _ : state) {
        // Unlike the text forms, this one takes neither a time zone nor a clock.
        benchmark::DoNotOptimize(SessionExporter::json(fixture.session, fixture.segments, fixture.messages));
    }
}

} // namespace

BENCHMARK(exportMarkdown)->Unit(benchmark::kMillisecond);
BENCHMARK(exportPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(exportJson)->Unit(benchmark::kMillisecond);
