// The real talkzaffo program's peak memory (VmHWM) on a private Xvfb: idle with its main window
// open, and live with the microphone and the system audio both captured from a private PulseAudio
// and each fed speech for its recogniser. Reported as counters; the times mean nothing.
#include "LaunchedProgram.h"
#include "PeakMemory.h"
#include "PrivateSoundServer.h"
#include "PrivateXServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velmo;

// The instance keeps a reference to argc and uses argv for as long as it lives, so all of these
// are static. Qt allows one application object per process, and both benchmarks share this one
// whichever runs first.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "MemoryBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// One X server serves the whole run while each iteration launches a fresh program, so the counter
// is the highest peak among three separate processes.
void BM_IdleMainWindowPeakMemory(benchmark::State& state) {
    application();
    bench::PrivateXServer x;
    if (!x.connection) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        // Replaces any PULSE_SERVER inherited from the environment, which keeps the idle program
        // away from the sound server of whoever runs the benchmark.
        bench::LaunchedProgram program(x.display, QStringLiteral("unix:/nonexistent/no-sound-server"));
        if (!bench::waitFor(
                [&] { return program.visibleWindows(bench::LaunchedProgram::mainTitle).size() == 1; },
                20000)) {
            state.SkipWithError("the main window did not appear");
            return;
        }
        // VmHWM covers only what has happened up to the read, so this leaves time for memory taken
        // after the window shows to count.
        QThread::sleep(2);
        // Must be read while `program` is alive, as its /proc entry goes with it. A failed read
        // counts as 0 and leaves the earlier peak standing.
        peak = std::max(peak, bench::peakMegabytes(program.pid()).value_or(0));
    }
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_IdleMainWindowPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiveTwoRecognisersPeakMemory(benchmark::State& state) {
    application();
    bench::PrivateXServer x;
    bench::PrivateSoundServer sound;
    if (!x.connection || !sound.started()) {
        state.SkipWithError("Xvfb or PulseAudio could not be started");
        return;
    }
    QTemporaryDir scratch;
    const QString speech = scratch.filePath(QStringLiteral("speech.wav"));
    QProcess::execute(
        QStringLiteral("espeak-ng"),
        {QStringLiteral("-w"), speech,
         QStringLiteral("Tell me about a project you are proud of and what you learned from it.")});
    double peak = 0;
    for (auto _ : state) {
        // Declared after `x` and `sound`, so on each way out the program is ended while its
        // display and sound server still run.
        bench::LaunchedProgram program(x.display, sound.server());
        if (const auto failure = program.goLive(x.connection)) {
            state.SkipWithError(qPrintable(*failure));
            return;
        }
        // Each captured source is one recording stream on this private server, so fewer than two
        // means that one capture is not running yet.
        if (!bench::waitFor([&] { return sound.recordingStreams() >= 2; }, 20000)) {
            state.SkipWithError("the microphone and the system audio are not both captured");
            return;
        }
        const auto microphone = sound.playLooped(speech, QStringLiteral("micsink"));
        const auto system = sound.playLooped(speech, QStringLiteral("spk"));
        // Gives the recognisers speech to work on. The figure read next still spans the process's
        // whole life, launch and the clicks to go live included.
        QThread::sleep(15);
        peak = std::max(peak, bench::peakMegabytes(program.pid()).value_or(0));
        // Counted after the wait, so a capture that dropped out meanwhile shows as a value below
        // 2.
        state.counters["recordingStreams"] = sound.recordingStreams();
        for (QProcess* player : {microphone.get(), system.get()}) {
            player->kill();
            player->waitForFinished();
        }
    }
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_LiveTwoRecognisersPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
