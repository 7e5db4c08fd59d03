// What the whole talkzaffo program costs live while nobody speaks: the real program on the test
// suites' X desktop (with a compositor, so the overlay blends) and a sound server of the
// benchmark's own whose devices play nothing, taken live as a user would with the microphone and
// the system audio both captured, the pointer resting away from the overlay's pieces. Over the
// run, in windows of 20 s, the process's CPU share of one core and its threads' wake-ups
// (voluntary context switches) are read from /proc; the counters give the first and the last
// window, so that growth over the run shows, and standard error lists the last window per thread
// name. Run `perf record -g -p PID` beside it for a profile. Needs Xvfb, xcompmgr, openbox,
// trayer, xdotool, pulseaudio and the pocketsphinx-en-us model.
#include "DesktopXServer.h"
#include "LaunchedProgram.h"
#include "PrivateSoundServer.h"
#include "ThreadActivity.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

using namespace velmo;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "QuietProgramBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

struct Window {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    double mainWakeupsPerSecond = 0;
    // Per thread name: how many threads, wake-ups per second, CPU %.
    std::map<QString, std::tuple<int, double, double>> byName;
};

Window measure(qint64 pid, const std::map<QString, bench::ThreadActivity>& before,
               const std::map<QString, bench::ThreadActivity>& after, double seconds) {
    Window window;
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    for (const auto& [id, delta] : bench::ThreadActivity::between(before, after)) {
        const double wakeups = double(delta.wakeups) / seconds;
        const double cpu = 100.0 * double(delta.ticks) / ticksPerSecond / seconds;
        window.cpuPercent += cpu;
        window.wakeupsPerSecond += wakeups;
        if (id == QString::number(pid))
            window.mainWakeupsPerSecond = wakeups;
        auto& [threads, nameWakeups, nameCpu] = window.byName[delta.name];
        ++threads;
        nameWakeups += wakeups;
        nameCpu += cpu;
    }
    return window;
}

// range(0): seconds measured.
void BM_QuietLiveProgram(benchmark::State& state) {
    application();
    const double runSeconds = double(state.range(0));
    constexpr double windowSeconds = 20;
    bench::DesktopXServer x;
    bench::PrivateSoundServer sound;
    if (!x.connection || !sound.started()) {
        state.SkipWithError("the X desktop or PulseAudio could not be started");
        return;
    }
    bench::LaunchedProgram program(x.display, sound.server());
    if (const auto failure = program.goLive(x.connection)) {
        state.SkipWithError(qPrintable(*failure));
        return;
    }
    if (!bench::waitFor([&] { return sound.recordingStreams() >= 2; }, 20000)) {
        state.SkipWithError("the microphone and the system audio are not both captured");
        return;
    }
    // Bottom left, where no piece of the overlay lies by default.
    program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("60"),
                     QStringLiteral("1020")});
    // The first stream on an idle null sink gets no data for a second or two, and the overlay's
    // pieces settle.
    QThread::sleep(5);
    std::fprintf(stderr, "program pid %lld\n", program.pid());
    Window first;
    Window last;
    for (auto _ : state) {
        const int windows = std::max(1, int(runSeconds / windowSeconds));
        for (int i = 0; i < windows; ++i) {
            const auto before = bench::ThreadActivity::of(program.pid());
            QThread::usleep(qulonglong(windowSeconds * 1e6));
            last = measure(program.pid(), before, bench::ThreadActivity::of(program.pid()), windowSeconds);
            if (i == 0)
                first = last;
        }
        state.SetIterationTime(runSeconds);
    }
    state.counters["first_cpu_percent"] = first.cpuPercent;
    state.counters["first_wakeups_per_s"] = first.wakeupsPerSecond;
    state.counters["first_main_wakeups_per_s"] = first.mainWakeupsPerSecond;
    state.counters["last_cpu_percent"] = last.cpuPercent;
    state.counters["last_wakeups_per_s"] = last.wakeupsPerSecond;
    state.counters["last_main_wakeups_per_s"] = last.mainWakeupsPerSecond;
    state.counters["recording_streams"] = sound.recordingStreams();
    for (const auto& [name, figures] : last.byName) {
        const auto& [threads, wakeups, cpu] = figures;
        std::fprintf(stderr, "%-20s %3d threads %7.1f wake-ups/s %6.2f %% CPU\n", qPrintable(name), threads,
                     wakeups, cpu);
    }
}
BENCHMARK(BM_QuietLiveProgram)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Arg(40)->Arg(600);

} // namespace
