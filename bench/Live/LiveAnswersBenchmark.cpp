// The live session's own cost on the road of an automatic answer, on a resumed session with a
// two-hour transcript (3,000 stored segments), on the real Qt event loop:
// - RemarkToRequest: from the other side's final update entering ingest() to the answer request
//   reaching the engine. The session waits 0 s instead of 0.9 s, so only that timer's loop turn
//   remains of the wait; the engine is already known to be available.
// - PieceToMessage: from the engine handing over the first piece of a reply to the message's
//   content changing on the main thread (the messagesChanged signal).
// Both report the median and the 95th percentile of their samples as counters; the first also
// the medians of ingest() alone and of building the prompt alone.
#include "AI/AnswerEngine.h"
#include "AI/AnswerStreamFeed.h"
#include "Live/LiveSession.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Storage/Database.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <deque>
#include <vector>

namespace {

using namespace velmo::core;
using namespace Qt::StringLiterals;
using SteadyClock = std::chrono::steady_clock;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "LiveAnswersBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Ready at once; notes when each request arrives and keeps the feeds.
class RecordingEngine final : public AnswerEngine {
public:
    explicit RecordingEngine(Scheduler& mainThread) : mainThread_(mainThread) {}

    QString name() const override { return u"Benchmark engine"_s; }
    int contextTokenLimit() const override { return 32000; }
    bool acceptsImages() const override { return false; }
    Timer availability(std::function<void(EngineAvailability)> done) override {
        return mainThread_.singleShot(0, [done = std::move(done)] { done(EngineAvailability::ready()); });
    }
    AnswerStream streamAnswer(const AnswerRequest&, AnswerStream::Handlers handlers) override {
        requestedAt = SteadyClock::now();
        ++requests;
        auto [stream, feed] = AnswerStream::open(mainThread_, std::move(handlers));
        feeds.push_back(std::move(feed));
        if (feeds.size() > 4) {
            feeds.pop_front();
        }
        return std::move(stream);
    }

    SteadyClock::time_point requestedAt;
    int requests = 0;
    std::deque<AnswerStreamFeed> feeds;

private:
    Scheduler& mainThread_;
};

const QStringList vocabulary = {
    u"the"_s,     u"service"_s, u"we"_s,      u"built"_s,   u"handles"_s, u"requests"_s, u"from"_s,
    u"clients"_s, u"and"_s,     u"caches"_s,  u"results"_s, u"in"_s,      u"memory"_s,   u"so"_s,
    u"latency"_s, u"stays"_s,   u"low"_s,     u"during"_s,  u"peaks"_s,   u"database"_s, u"queries"_s,
    u"were"_s,    u"slow"_s,    u"because"_s, u"of"_s,      u"locks"_s,
};

QString sentence(QRandomGenerator& random, int words) {
    QStringList picked;
    for (int i = 0; i < words; ++i) {
        picked.append(vocabulary[random.bounded(qsizetype(vocabulary.size()))]);
    }
    return picked.join(u' ') + u'.';
}

constexpr double transcriptSpan = 3000 * 2.4;

// A session that ran for two hours and is resumed: 3,000 segments of 8 to 24 words, 2.4 s apart,
// in runs of one speaker, and 40 complete answers.
struct Bench {
    Bench()
        : settings(std::make_shared<InMemoryStore>()), engine(std::make_shared<RecordingEngine>(scheduler)) {
        application();
        database = Database::inMemory().value();
        Session session;
        session.id = u"session"_s;
        session.title = u"Interview"_s;
        session.languageIdentifier = u"en-US"_s;
        session.saveTranscript = true;
        session.createdAt = SystemClock::shared().now() - transcriptSpan - 60;
        session.startedAt = session.createdAt;
        (void)database->saveSession(session);
        QRandomGenerator random(42);
        Speaker speaker = Speaker::them;
        for (int i = 0; i < 3000; ++i) {
            if (random.bounded(3) == 0) {
                speaker = speaker == Speaker::me ? Speaker::them : Speaker::me;
            }
            const double start = *session.startedAt + i * 2.4;
            (void)database->saveSegment({QString::number(i), session.id, speaker,
                                         sentence(random, 8 + random.bounded(17)), start, start + 2.0});
        }
        for (int i = 0; i < 40; ++i) {
            (void)database->saveMessage({QString::number(i), session.id, AIMessageKind::answer, u"Question"_s,
                                         sentence(random, 120), AIMessageStatus::complete, engine->name(),
                                         std::nullopt, session.createdAt + i});
        }
        settings.setAutoAnswer(true);
        LiveSession::Dependencies services{
            .settings = settings,
            .database = database,
            .clock = SystemClock::shared(),
            .scheduler = scheduler,
            .engineProvider = [this] { return std::shared_ptr<AnswerEngine>(engine); }};
        LiveSession::Timing timing;
        timing.autoAnswerDelay = 0;
        live = std::make_unique<LiveSession>(session, std::move(services), timing);
        live->start(false, std::nullopt);
        // The engine is checked once, before the first request.
        live->requestAnswer();
        turnUntil([this] { return engine->requests == 1; });
        finishReply();
    }

    template <typename Condition> void turnUntil(Condition condition) {
        while (!condition()) {
            QCoreApplication::processEvents();
        }
    }

    void finishReply() {
        engine->feeds.back().send(u"Done."_s);
        engine->feeds.back().finish();
        turnUntil([this] { return !live->state().isGenerating(); });
    }

    EventLoopScheduler scheduler;
    AppSettings settings;
    std::shared_ptr<Database> database;
    std::shared_ptr<RecordingEngine> engine;
    std::unique_ptr<LiveSession> live;
};

double median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0;
    }
    std::nth_element(samples.begin(), samples.begin() + qsizetype(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

void report(benchmark::State& state, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) {
        return;
    }
    state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
    state.counters["p95_ms"] = samples[samples.size() * 95 / 100] * 1e3;
}

void RemarkToRequest(benchmark::State& state) {
    Bench bench;
    std::vector<double> samples;
    // Parts of each sample: ingest() alone, and building the prompt alone.
    std::vector<double> ingestSamples;
    std::vector<double> promptSamples;
    double offset = transcriptSpan + 10;
    for (auto _ : state) {
        const int before = bench.engine->requests;
        const SpeechUpdate update{u"How would you shard the orders table so that reads stay fast?"_s, true,
                                  offset, offset + 2};
        offset += 5;
        const auto entered = SteadyClock::now();
        bench.live->ingest(update, Speaker::them);
        const std::chrono::duration<double> ingesting = SteadyClock::now() - entered;
        ingestSamples.push_back(ingesting.count());
        bench.turnUntil([&] { return bench.engine->requests > before; });
        const std::chrono::duration<double> spent = bench.engine->requestedAt - entered;
        state.SetIterationTime(spent.count());
        samples.push_back(spent.count());
        bench.finishReply();
        if (bench.live->state().messages().size() > 80) {
            bench.live->clearAnswers();
        }
        // The prompt for the same transcript on its own, for the breakdown.
        const auto building = SteadyClock::now();
        benchmark::DoNotOptimize(PromptBuilder::build(
            bench.live->state().session(), bench.live->state().turns(),
            PromptBuilder::AutoAnswer{update.text, false}, bench.engine->contextTokenLimit(), std::nullopt));
        const std::chrono::duration<double> built = SteadyClock::now() - building;
        promptSamples.push_back(built.count());
    }
    report(state, std::move(samples));
    state.counters["ingest_median_ms"] = median(std::move(ingestSamples)) * 1e3;
    state.counters["prompt_median_ms"] = median(std::move(promptSamples)) * 1e3;
}
BENCHMARK(RemarkToRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void PieceToMessage(benchmark::State& state) {
    Bench bench;
    SteadyClock::time_point changedAt;
    bool changed = false;
    QObject::connect(&bench.live->state(), &LiveState::messagesChanged, [&](const QList<AIMessage>&) {
        changedAt = SteadyClock::now();
        changed = true;
    });
    std::vector<double> samples;
    for (auto _ : state) {
        bench.live->requestAnswer();
        bench.turnUntil([&] { return bench.engine->feeds.size() > 0 && bench.live->state().isGenerating(); });
        changed = false;
        const auto sent = SteadyClock::now();
        bench.engine->feeds.back().send(u"Start with the access pattern: "_s);
        bench.turnUntil([&] { return changed; });
        const std::chrono::duration<double> spent = changedAt - sent;
        state.SetIterationTime(spent.count());
        samples.push_back(spent.count());
        bench.finishReply();
        if (bench.live->state().messages().size() > 80) {
            bench.live->clearAnswers();
        }
    }
    report(state, std::move(samples));
}
BENCHMARK(PieceToMessage)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
