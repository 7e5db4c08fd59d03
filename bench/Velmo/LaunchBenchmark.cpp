// From starting the real talkzaffo program to its main window on screen, with 1,000 stored
// sessions, on a private Xvfb started here; and the program's peak memory (VmHWM) once it has
// sat idle with its window open for a second. The time runs until the X server maps the main
// window, which Qt does once the window's first frame is ready to be painted.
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

namespace {

using namespace velmo;

void storeSessions(const QString& dataHome, int count) {
    auto database = core::Database::openDefault(dataHome).value();
    for (int i = 0; i < count; ++i) {
        core::Session session;
        session.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        session.title = QStringLiteral("Weekly sync %1").arg(i);
        session.company = QStringLiteral("Acme");
        session.role = QStringLiteral("Engineer");
        session.background = QString(2000, QLatin1Char('b'));
        session.briefing = QString(2000, QLatin1Char('r'));
        session.status = core::SessionStatus::ended;
        session.createdAt = 1'750'000'000.0 + i * 3600;
        session.startedAt = session.createdAt + 60;
        session.endedAt = session.createdAt + 1800;
        (void)database->saveSession(session);
    }
}

void BM_LaunchToMainWindow(benchmark::State& state) {
    int argc = 1;
    char name[] = "LaunchBenchmark";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    velmo::bench::PrivateXServer x;
    if (!x.connection) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    QTemporaryDir folders;
    for (const auto* folder : {"data", "config", "runtime"})
        QDir(folders.path()).mkdir(QString::fromLatin1(folder));
    QFile::setPermissions(folders.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    storeSessions(folders.filePath(QStringLiteral("data")), int(state.range(0)));
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), x.display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folders.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.filePath(QStringLiteral("runtime")));
    x.watchRoot();

    double peak = 0;
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(environment);
        QElapsedTimer elapsed;
        elapsed.start();
        program.start(QStringLiteral(TALKZAFFO_PROGRAM), QStringList());
        if (!x.waitForMappedWindow(900, 20000)) {
            state.SkipWithError("the main window did not appear");
            return;
        }
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        QThread::sleep(1);
        peak = std::max(peak, velmo::bench::peakMegabytes(program.processId()).value_or(0));
        ::kill(pid_t(program.processId()), SIGTERM);
        program.waitForFinished(15000);
    }
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_LaunchToMainWindow)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
