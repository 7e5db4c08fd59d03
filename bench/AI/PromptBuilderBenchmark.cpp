/*
 * Times the building of one automatic-answer prompt from a long session. The transcript, the
 * background and the briefing are generated before the timed loop, so only PromptBuilder::build()
 * is measured. The generated text is fixed, which gives each iteration the same input.
 */
#include "AI/PromptBuilder.h"

#include <benchmark/benchmark.h>

using velmo::core::PromptBuilder;
using velmo::core::Session;
using velmo::core::SessionKind;
using velmo::core::Speaker;
using velmo::core::TranscriptTurn;

namespace {

// Repeats the sentence past the wanted length and cuts the excess, so the last repetition may
// break off in mid-word. An empty sentence would never end the loop for a positive length.
QString textOfLength(const QString& sentence, qsizetype length) {
    QString text;
    while (text.size() < length) {
        text += sentence;
    }
    text.truncate(length);
    return text;
}

// A two-hour interview: 3,000 segments, the other side asking and the user answering in turn.
QList<TranscriptTurn> twoHourTranscript() {
    QList<TranscriptTurn> turns;
    for (int i = 0; i < 3000; ++i) {
        const bool them = i % 2 == 0;
        // The running number makes each segment's text different.
        const QString text =
            them ? QStringLiteral("Okay, so tell me how you would partition topic %1 for ordering.").arg(i)
                 : QStringLiteral("I would key the messages by account, so each account stays in one "
                                  "partition, number %1.")
                       .arg(i);
        // A segment starts every 2.4 s and lasts 2 s: number 10 runs from 24 to 26 s, and 3,000 of
        // them span 7,200 s.
        turns.append(TranscriptTurn{QString::number(i), them ? Speaker::them : Speaker::me, text, i * 2.4,
                                    i * 2.4 + 2.0, false});
    }
    return turns;
}

void automaticAnswerRequest(benchmark::State& state) {
    Session session;
    session.kind = SessionKind::interview;
    session.company = QStringLiteral("Acme");
    session.role = QStringLiteral("Backend Engineer");
    session.languageIdentifier = QStringLiteral("en-US");
    session.background =
        textOfLength(QStringLiteral("Led the payments team and built a Kafka pipeline.\n"), 20000);
    session.briefing =
        textOfLength(QStringLiteral("We need someone to own our event streaming platform. "), 10000);
    session.extraInstructions = QStringLiteral("Keep it practical.");
    const QList<TranscriptTurn> turns = twoHourTranscript();
    const PromptBuilder::Mode mode =
        PromptBuilder::AutoAnswer{QStringLiteral("Okay. So how would you handle a hot partition?"), true};
    for (auto _ : state) {
        // Passing the result to DoNotOptimize keeps the otherwise unused prompt from being
        // optimised away.
        benchmark::DoNotOptimize(PromptBuilder::build(session, turns, mode, 8192, std::nullopt));
    }
}

} // namespace

BENCHMARK(automaticAnswerRequest)->Unit(benchmark::kMillisecond);
