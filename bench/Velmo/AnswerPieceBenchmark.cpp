// One streamed piece of an answer that has already grown to 1,000, 10,000 or 40,000 characters,
// shown in the overlay's answer panel through a live session on the real Qt event loop, on the
// offscreen platform. One iteration is the main thread's whole work for one piece of 5
// characters: the session taking it in, the card updating its blocks, the layout and the repaint.
// The answer is started again, outside the timing, every 100 pieces, so that it stays near its
// length. A piece should cost the same however long the answer is. Counters: the median and the
// 99th percentile of a piece.
#include "AI/AnswerEngine.h"
#include "AI/AnswerStreamFeed.h"
#include "Components/SchemePalette.h"
#include "FeedingEngine.h"
#include "Live/LiveSession.h"
#include "Overlay/AnswerPanel.h"
#include "Overlay/OverlayContext.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Storage/Database.h"
#include "WidgetApplication.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using velmo::bench::application;
using velmo::bench::FeedingEngine;

using namespace velmo::core;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using SteadyClock = std::chrono::steady_clock;

constexpr qsizetype pieceLength = 5;
constexpr int piecesPerAnswer = 100;

// What an engine writes, `length` characters of it: sections with a heading, a paragraph, a
// list and a code block.
QString answerText(qsizetype length) {
    QString text;
    for (int section = 1; text.size() < length; ++section) {
        text += u"## Step %1: what to look at\n\n"_s.arg(section);
        text +=
            u"Start with the **slowest queries** and check whether they use an index; a `LIMIT` "
            "without an order is a common mistake, and so is a missing [composite key](https://example.com).\n\n"_s;
        text +=
            u"1. Measure the p99 latency first\n2. Add the index *concurrently*\n   - watch the locks\n\n"_s;
        text += u"```sql\nCREATE INDEX CONCURRENTLY orders_by_customer ON orders (customer_id, created_at);\n"
                "SELECT * FROM orders WHERE customer_id = $1 ORDER BY created_at DESC LIMIT 20;\n```\n\n"_s;
    }
    return text.first(length);
}

double quantile(std::vector<double> samples, double q) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
}

template <typename Condition> void turnUntil(const Condition& condition) {
    while (!condition()) {
        QCoreApplication::processEvents();
    }
}

void StreamedPiece(benchmark::State& state) {
    application();
    EventLoopScheduler scheduler;
    AppSettings settings(std::make_shared<InMemoryStore>());
    settings.setZoom(1.0);
    auto database = Database::inMemory().value();
    auto engine = std::make_shared<FeedingEngine>(scheduler);
    Session session;
    session.id = u"session"_s;
    session.title = u"Interview"_s;
    session.languageIdentifier = u"en-US"_s;
    LiveSession live(session, LiveSession::Dependencies{.settings = settings,
                                                        .database = database,
                                                        .clock = SystemClock::shared(),
                                                        .scheduler = scheduler,
                                                        .engineProvider = [engine] { return engine; }});
    live.start(false, std::nullopt);

    QWidget window;
    SchemePalette::apply(&window, ColorScheme::dark);
    window.resize(1400, 1400);
    OverlayContext context(settings, {});
    AnswerPanel panel(live, context, true,
                      AnswerShortcutTexts{u"Ctrl+Alt+←"_s, u"Ctrl+Alt+→"_s, u"Ctrl+Alt+⌫"_s}, &window);
    window.show();

    const qsizetype length = state.range(0);
    const QString text = answerText(length + piecesPerAnswer * pieceLength);
    const auto shownLength = [&] { return live.state().messages().last().content.size(); };
    const auto layOutAndPaint = [&] {
        panel.resize(panel.sizeHint());
        QCoreApplication::sendPostedEvents();
    };
    // A new answer, already `length` characters long and shown.
    const auto startAnswer = [&] {
        if (!engine->feeds.empty()) {
            engine->feeds.back().finish();
            turnUntil([&] { return !live.state().isGenerating(); });
        }
        const std::size_t before = engine->feeds.size();
        live.requestAnswer();
        turnUntil([&] { return engine->feeds.size() > before; });
        engine->feeds.back().send(text.first(length));
        turnUntil([&] { return shownLength() == length; });
        // Until nothing is left to lay out or paint: laying out the long answer shows the scroll
        // bar, which lays it out again at the narrower width.
        for (int round = 0; round < 4; ++round) {
            layOutAndPaint();
            QCoreApplication::processEvents();
        }
    };

    std::vector<double> samples;
    int piece = piecesPerAnswer;
    for (auto _ : state) {
        if (piece == piecesPerAnswer) {
            state.PauseTiming();
            startAnswer();
            piece = 0;
            state.ResumeTiming();
        }
        const qsizetype at = length + piece * pieceLength;
        const auto started = SteadyClock::now();
        engine->feeds.back().send(text.mid(at, pieceLength));
        turnUntil([&] { return shownLength() == at + pieceLength; });
        layOutAndPaint();
        samples.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count());
        ++piece;
    }
    engine->feeds.back().finish();
    turnUntil([&] { return !live.state().isGenerating(); });
    state.counters["median_ms"] = quantile(samples, 0.5);
    state.counters["p99_ms"] = quantile(samples, 0.99);
}
BENCHMARK(StreamedPiece)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->ArgName("answerLength")
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

} // namespace
