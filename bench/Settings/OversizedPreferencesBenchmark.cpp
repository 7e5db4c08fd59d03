// Reading a preferences file far above its limit at start-up: a valid JSON object of the given
// size in megabytes, one long string value, written afresh before each read (a file above the
// limit is set aside when read). The time is the read alone; peakMB is the process's peak
// resident memory (VmHWM) once all reads are done.
#include "Runtime/Scheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

using namespace velmo::core;

namespace {

class NoScheduler final : public Scheduler {
public:
    Timer singleShot(double, std::function<void()>) override { return {}; }
    void post(std::function<void()>) override {}
};

void writePreferences(const QString& path, qint64 megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write("{\"padding\":\"");
    const QByteArray chunk(1024 * 1024, 'x');
    for (qint64 i = 0; i < megabytes; ++i)
        file.write(chunk);
    file.write("\",\"zoom\":1.5}");
}

double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void BM_StartWithOversizedPreferences(benchmark::State& state) {
    QTemporaryDir home;
    const QString domain = QStringLiteral("TalkZaffo");
    QDir(home.path()).mkpath(domain);
    const QString path = home.filePath(domain + QStringLiteral("/preferences.json"));
    NoScheduler scheduler;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& entry : QDir(home.filePath(domain)).entryList(QDir::Files))
            QFile::remove(home.filePath(domain) + QLatin1Char('/') + entry);
        writePreferences(path, state.range(0));
        state.ResumeTiming();
        UserDefaults defaults(home.path(), domain, SystemClock::shared(), scheduler);
        benchmark::DoNotOptimize(defaults.object(QStringLiteral("zoom")));
    }
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_StartWithOversizedPreferences)->Arg(64)->Arg(314)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
