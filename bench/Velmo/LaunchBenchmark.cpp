// From starting the real talkzaffo program to its main window on screen, with an empty store and
// with 1,000, 10,000 and 50,000 stored sessions whose backgrounds and briefings are 5,000 characters
// long, on a private Xvfb started here; and the program's peak memory (VmHWM) once it has sat idle
// with its window open for a second. The time runs until the X server maps the main window, which
// Qt does once the window's first frame is ready to be painted. A plain Qt window of the same size,
// timed the same way, is the yardstick. One launch before the timed ones warms the file cache.
#include "PeakMemory.h"
#include "PrivateXServer.h"

#include <Models/Session.h>
#include <Models/SessionStatus.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <Storage/Database.h>
#include <benchmark/benchmark.h>
#include <csignal>
#include <optional>

namespace {

using namespace velmo;

QString longText(const QString& line) {
    QString text;
    while (text.size() < 5000)
        text += line;
    text.truncate(5000);
    return text;
}

void storeSessions(const QString& dataHome, int count) {
    auto database = core::Database::openDefault(dataHome).value();
    const auto background =
        longText(QStringLiteral("Senior engineer at Müller & Söhne, Zürich: led payments. "));
    const auto briefing =
        longText(QStringLiteral("The panel asks about system design, incidents and ownership. "));
    (void)database->connection().transaction([&]() -> core::Expected<void, core::SQLiteError> {
        for (int i = 0; i < count; ++i) {
            core::Session session;
            session.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            session.title = QStringLiteral("Weekly sync %1").arg(i);
            session.company = QStringLiteral("Acme");
            session.role = QStringLiteral("Engineer");
            session.background = background;
            session.briefing = briefing;
            session.status = core::SessionStatus::ended;
            session.createdAt = 1'750'000'000.0 + i * 3600;
            session.startedAt = session.createdAt + 60;
            session.endedAt = session.createdAt + 1800;
            if (auto saved = database->saveSession(session); !saved)
                return saved;
        }
        return {};
    });
}

// A private X server and a home of the program's own with `sessions` stored sessions.
class LaunchBench {
public:
    explicit LaunchBench(int sessions) {
        if (!x.connection)
            return;
        for (const auto* folder : {"data", "config", "runtime"})
            QDir(folders.path()).mkdir(QString::fromLatin1(folder));
        QFile::setPermissions(folders.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (sessions > 0)
            storeSessions(folders.filePath(QStringLiteral("data")), sessions);
        environment.insert(QStringLiteral("DISPLAY"), x.display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folders.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.filePath(QStringLiteral("runtime")));
        x.watchRoot();
    }

    bool ready() const { return x.connection != nullptr; }

    // Seconds from start to the mapped window; none if no window came. The program is ended after
    // `linger`, its peak memory read just before.
    std::optional<double> launch(const QString& program, std::chrono::milliseconds linger) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer elapsed;
        elapsed.start();
        process.start(program, QStringList());
        const bool mapped = x.waitForMappedWindow(900, 20000);
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        if (mapped)
            QThread::msleep(linger.count());
        peak = std::max(peak, velmo::bench::peakMegabytes(process.processId()).value_or(0));
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(15000);
        if (!mapped)
            return std::nullopt;
        return seconds;
    }

    double peak = 0;

private:
    velmo::bench::PrivateXServer x;
    QTemporaryDir folders;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

void timeLaunches(benchmark::State& state, const QString& program, int sessions,
                  std::chrono::milliseconds linger) {
    int argc = 1;
    char name[] = "LaunchBenchmark";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    LaunchBench bench(sessions);
    if (!bench.ready()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    if (!bench.launch(program, linger)) {
        state.SkipWithError("the main window did not appear");
        return;
    }
    for (auto _ : state) {
        const auto seconds = bench.launch(program, linger);
        if (!seconds) {
            state.SkipWithError("the main window did not appear");
            return;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["peakMB"] = bench.peak;
}

void BM_LaunchToMainWindow(benchmark::State& state) {
    using namespace std::chrono_literals;
    timeLaunches(state, QStringLiteral(TALKZAFFO_PROGRAM), int(state.range(0)), 1s);
}
BENCHMARK(BM_LaunchToMainWindow)
    ->ArgName("sessions")
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

void BM_MinimalQtWindow(benchmark::State& state) {
    using namespace std::chrono_literals;
    timeLaunches(state, QStringLiteral(MINIMAL_WINDOW_PROGRAM), 0, 0ms);
}
BENCHMARK(BM_MinimalQtWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace
