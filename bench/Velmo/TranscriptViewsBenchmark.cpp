// The overlay's transcript views during a live session, on the offscreen platform. A session holds
// 3,000 finished turns of the two sides taking turns; then the other side goes on speaking: its
// volatile line grows a word at a time and becomes final every 20 words, so the last bubble
// changes and, now and then, a turn comes in and the panel's window of 100 moves on. One sample
// is the main thread's work in the view for one update: from the session announcing the new
// turns to the end of the layout and the repaint of the window it is shown in. The session's own
// work on the update is not counted. Counters: the median and the 99th percentile.
#include "Components/AnimationTiming.h"
#include "Components/SchemePalette.h"
#include "Live/LiveSession.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/TranscriptPanel.h"
#include "Overlay/TranscriptStrip.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Storage/Database.h"
#include "WidgetApplication.h"

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {

using velmo::bench::application;

using namespace velmo::core;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using SteadyClock = std::chrono::steady_clock;

double quantile(std::vector<double> samples, double q) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
}

const QStringList words{u"latency"_s, u"budget"_s,  u"rollout"_s, u"customer"_s, u"index"_s,
                        u"release"_s, u"metrics"_s, u"pager"_s,   u"queue"_s,    u"cache"_s};

// A live session without audio, its transcript filled with `turns` finished turns.
struct TranscriptSession {
    explicit TranscriptSession(int turns)
        : settings(std::make_shared<InMemoryStore>()), database(Database::inMemory().value()),
          live(session(), LiveSession::Dependencies{.settings = settings,
                                                    .database = database,
                                                    .clock = SystemClock::shared(),
                                                    .scheduler = scheduler}) {
        live.start(false, std::nullopt);
        for (int i = 0; i < turns; ++i) {
            const Speaker speaker = i % 2 == 0 ? Speaker::them : Speaker::me;
            at += 5;
            live.ingest(SpeechUpdate{u"Turn %1 about the %2 and the %3 of the plan"_s.arg(i).arg(
                                         words[i % words.size()], words[(i * 7 + 3) % words.size()]),
                                     true, at - 1, at},
                        speaker);
        }
    }

    static Session session() {
        Session session;
        session.id = u"session"_s;
        session.title = u"Interview"_s;
        session.languageIdentifier = u"en-US"_s;
        return session;
    }

    // The other side's next word: its volatile line grows, and every 20 words it is final.
    void speakOn() {
        spoken << words[spoken.size() % words.size()];
        const bool final = spoken.size() == 20;
        live.ingest(SpeechUpdate{spoken.join(u' '), final, at + 0.5, at + 0.5 + 0.2 * double(spoken.size())},
                    Speaker::them);
        if (final) {
            spoken.clear();
            at += 60;
        }
    }

    EventLoopScheduler scheduler;
    AppSettings settings;
    std::shared_ptr<Database> database;
    LiveSession live;
    double at = 0;
    QStringList spoken;
};

// Runs `updates` transcript updates through `view` and reports the view's share of each.
template <typename View> void measure(benchmark::State& state, int turns, int updates) {
    application();
    TranscriptSession transcript(turns);
    std::optional<SteadyClock::time_point> started;
    // Connected before the view, so that it runs first.
    QObject::connect(&transcript.live.state(), &LiveState::turnsChanged,
                     [&] { started = SteadyClock::now(); });
    QWidget window;
    SchemePalette::apply(&window, ColorScheme::dark);
    window.resize(1400, 900);
    OverlayContext context(transcript.settings, {});
    View view(transcript.live, context, &window);
    window.show();
    view.resize(view.sizeHint());
    // Until the window is exposed nothing paints.
    while (!window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents();
    }

    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < updates; ++i) {
            started.reset();
            transcript.speakOn();
            // The layout and the repaint of the window, as the event loop would run them next.
            view.resize(view.sizeHint());
            QCoreApplication::sendPostedEvents();
            if (started) {
                samples.push_back(
                    std::chrono::duration<double, std::milli>(SteadyClock::now() - *started).count());
            }
        }
    }
    state.counters["updates"] = double(samples.size());
    state.counters["median_ms"] = quantile(samples, 0.5);
    state.counters["p99_ms"] = quantile(samples, 0.99);
}

void TranscriptPanelUpdate(benchmark::State& state) {
    measure<TranscriptPanel>(state, 3000, 400);
}
BENCHMARK(TranscriptPanelUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

void TranscriptStripRedraw(benchmark::State& state) {
    measure<TranscriptStrip>(state, 3000, 400);
}
BENCHMARK(TranscriptStripRedraw)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
