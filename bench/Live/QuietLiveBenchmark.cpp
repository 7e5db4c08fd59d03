// What a live session costs while nobody speaks: both sources on (microphone and system audio) with
// the general-model recogniser, on a sound server of the benchmark's own whose devices play
// nothing, on the real Qt event loop. Over a run of the given length the process's CPU share and
// its threads' wake-ups (voluntary context switches) are read from /proc in windows; the counters
// give the first and the last window, so that growth over the run shows. The threads of the last
// window are listed on standard error. A run may follow minutes of speech on both sources, to show
// what the speech leaves behind. Needs pulseaudio, espeak-ng and the pocketsphinx-en-us model; run it
// under `strace -c -f` for the system calls.
#include "../../tests/VelmoCore/Audio/PrivateSoundServer.h"
#include "../Velmo/ThreadActivity.h"
#include "Audio/Platform/PulseContext.h"
#include "Live/DeviceAudioBackend.h"
#include "Live/LiveSession.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Speech/Platform/PocketSphinxRecognizer.h"
#include "Storage/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace velmo::core;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "QuietLiveBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct Window {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    double mainWakeupsPerSecond = 0;
    std::map<QString, velmo::bench::ThreadActivity> perSecond;
};

Window measure(const std::map<QString, velmo::bench::ThreadActivity>& before,
               const std::map<QString, velmo::bench::ThreadActivity>& after, double seconds) {
    Window window;
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    const QString mainThread = QString::number(getpid());
    for (const auto& [id, delta] : velmo::bench::ThreadActivity::between(before, after)) {
        window.cpuPercent += 100.0 * double(delta.ticks) / ticksPerSecond / seconds;
        window.wakeupsPerSecond += double(delta.wakeups) / seconds;
        if (id == mainThread) {
            window.mainWakeupsPerSecond = double(delta.wakeups) / seconds;
        }
        window.perSecond.emplace(id, delta);
    }
    return window;
}

// Runs the event loop until `done` is called.
void turnUntilDone(const std::function<void(std::function<void()> done)>& start) {
    QEventLoop loop;
    start([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    loop.exec();
}

void turnFor(double seconds) {
    turnUntilDone([seconds](std::function<void()> done) { QTimer::singleShot(int(seconds * 1000), done); });
}

// Plays espeak-ng speech into both devices, over and over, for `seconds`.
void speakFor(const PrivateSoundServer& server, double seconds) {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("speech.wav"));
    QProcess::execute(QStringLiteral("espeak-ng"),
                      {QStringLiteral("-w"), clip,
                       QStringLiteral("We built a service that handles requests from clients and caches the "
                                      "results in memory, so latency stays low during peaks. The database "
                                      "queries were slow because of locks, so we split the orders table by "
                                      "customer and moved the reports to a replica.")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server.address());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < qint64(seconds * 1000)) {
        std::vector<std::unique_ptr<QProcess>> players;
        turnUntilDone([&](std::function<void()> done) {
            auto playing = std::make_shared<int>(2);
            for (const QString& sink : {QStringLiteral("micsink"), QStringLiteral("spk")}) {
                auto player = std::make_unique<QProcess>();
                player->setProcessEnvironment(environment);
                QObject::connect(player.get(), &QProcess::finished, [playing, done] {
                    if (--*playing == 0) {
                        done();
                    }
                });
                player->start(QStringLiteral("paplay"), {QStringLiteral("-d"), sink, clip});
                players.push_back(std::move(player));
            }
        });
    }
}

// range(0): seconds measured; range(1): seconds of speech on both sources before.
void QuietLive(benchmark::State& state) {
    application();
    const double runSeconds = double(state.range(0));
    constexpr double windowSeconds = 20;
    PrivateSoundServer server;
    if (!server.start()) {
        state.SkipWithError("the sound server did not start");
        return;
    }
    EventLoopScheduler scheduler;
    PocketSphinxRecognizer recognizer;
    PulseContext::Options options;
    options.server = server.address();
    PulseContext context(options);
    auto backend = std::make_shared<DeviceAudioBackend>(context, recognizer, scheduler);
    AppSettings settings(std::make_shared<InMemoryStore>());
    settings.setCaptureMicrophone(true);
    settings.setCaptureSystemAudio(true);
    Session session;
    session.id = QStringLiteral("session");
    session.languageIdentifier = QStringLiteral("en-US");
    LiveSession live(session, {.settings = settings,
                               .database = Database::inMemory().value(),
                               .clock = SystemClock::shared(),
                               .scheduler = scheduler,
                               .audioBackend = backend});
    turnUntilDone([&live](std::function<void()> done) { live.start(true, std::nullopt, std::move(done)); });
    if (!live.isTranscribing()) {
        state.SkipWithError("the sources did not start");
        return;
    }
    // The first stream on an idle null sink gets no data for a second or two.
    turnFor(5);
    if (state.range(1) > 0) {
        speakFor(server, double(state.range(1)));
        // The last finals come in.
        turnFor(5);
    }
    Window first;
    Window last;
    for (auto _ : state) {
        const int windows = std::max(1, int(runSeconds / windowSeconds));
        for (int i = 0; i < windows; ++i) {
            const auto before = velmo::bench::ThreadActivity::of(getpid());
            turnFor(windowSeconds);
            last = measure(before, velmo::bench::ThreadActivity::of(getpid()), windowSeconds);
            if (i == 0) {
                first = last;
            }
        }
        state.SetIterationTime(runSeconds);
    }
    state.counters["first_cpu_percent"] = first.cpuPercent;
    state.counters["first_wakeups_per_s"] = first.wakeupsPerSecond;
    state.counters["first_main_wakeups_per_s"] = first.mainWakeupsPerSecond;
    state.counters["last_cpu_percent"] = last.cpuPercent;
    state.counters["last_wakeups_per_s"] = last.wakeupsPerSecond;
    state.counters["last_main_wakeups_per_s"] = last.mainWakeupsPerSecond;
    // What the speech left in the transcript.
    state.counters["turns"] = double(live.state().turns().size());
    for (const auto& [id, thread] : last.perSecond) {
        std::fprintf(stderr, "%8s %-20s %7.1f wake-ups/s %6.2f %% CPU\n", qPrintable(id),
                     qPrintable(thread.name), double(thread.wakeups) / windowSeconds,
                     100.0 * double(thread.ticks) / double(sysconf(_SC_CLK_TCK)) / windowSeconds);
    }
    turnUntilDone([&live](std::function<void()> done) { live.end(std::move(done)); });
}
BENCHMARK(QuietLive)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Args({40, 0})
    ->Args({600, 0})
    ->Args({40, 180});

} // namespace
