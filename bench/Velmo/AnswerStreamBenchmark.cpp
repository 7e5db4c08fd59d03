// An answer streaming into the overlay's answer panel: pieces of 5 characters into an answer that
// grows to about 4,000 characters of headings, paragraphs, lists and code blocks, through a live
// session on the real Qt event loop, on the offscreen platform. One sample is the main thread's
// whole work for one piece: the session taking it in, the card parsing the text and updating its
// blocks, the layout, and the repaint of the window it is shown in. Counters: the median and the 99th
// percentile over all pieces, and the medians of the first and the last fifth of the answer, which show
// whether the cost grows with the answer's length.
#include "AI/AnswerEngine.h"
#include "AI/AnswerStreamFeed.h"
#include "Components/AnimationTiming.h"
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
#include <deque>
#include <vector>

namespace {

using velmo::bench::application;
using velmo::bench::FeedingEngine;

using namespace velmo::core;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using SteadyClock = std::chrono::steady_clock;

// About 4,000 characters of what an engine writes: sections with a heading, a paragraph, a list
// and a code block.
QString answerText() {
    QString text;
    for (int section = 1; text.size() < 4000; ++section) {
        text += u"## Step %1: what to look at\n\n"_s.arg(section);
        text +=
            u"Start with the **slowest queries** and check whether they use an index; a `LIMIT` "
            "without an order is a common mistake, and so is a missing [composite key](https://example.com).\n\n"_s;
        text +=
            u"1. Measure the p99 latency first\n2. Add the index *concurrently*\n   - watch the locks\n\n"_s;
        text += u"```sql\nCREATE INDEX CONCURRENTLY orders_by_customer ON orders (customer_id, created_at);\n"
                "SELECT * FROM orders WHERE customer_id = $1 ORDER BY created_at DESC LIMIT 20;\n```\n\n"_s;
    }
    return text;
}

double quantile(std::vector<double> samples, double q) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
}

void StreamIntoAnswerPanel(benchmark::State& state) {
    application();
    EventLoopScheduler scheduler;
    AppSettings settings(std::make_shared<InMemoryStore>());
    settings.setZoom(double(state.range(0)) / 10);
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

    const QString text = answerText();
    const auto turnUntil = [](const auto& condition) {
        while (!condition()) {
            QCoreApplication::processEvents();
        }
    };
    std::vector<double> samples;
    std::vector<double> early;
    std::vector<double> late;
    for (auto _ : state) {
        const std::size_t before = engine->feeds.size();
        live.requestAnswer();
        turnUntil([&] { return engine->feeds.size() > before; });
        for (qsizetype at = 0; at < text.size(); at += 5) {
            const QString piece = text.mid(at, 5);
            const qsizetype shownLength = std::min(text.size(), at + 5);
            const auto started = SteadyClock::now();
            engine->feeds.back().send(piece);
            turnUntil([&] { return live.state().messages().last().content.size() == shownLength; });
            // The layout and the repaint of the window, as the event loop would run them next.
            panel.resize(panel.sizeHint());
            QCoreApplication::sendPostedEvents();
            const double spent =
                std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count();
            samples.push_back(spent);
            if (at < text.size() / 5) {
                early.push_back(spent);
            } else if (at >= text.size() * 4 / 5) {
                late.push_back(spent);
            }
        }
        engine->feeds.back().finish();
        turnUntil([&] { return !live.state().isGenerating(); });
    }
    state.counters["pieces"] = double(samples.size());
    state.counters["median_ms"] = quantile(samples, 0.5);
    state.counters["p99_ms"] = quantile(samples, 0.99);
    state.counters["first_fifth_median_ms"] = quantile(early, 0.5);
    state.counters["last_fifth_median_ms"] = quantile(late, 0.5);
}
BENCHMARK(StreamIntoAnswerPanel)
    ->Arg(10)
    ->Arg(15)
    ->ArgName("zoomTenths")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
