// From starting the real talkzaffo program to its main window on screen, with 1,000 stored
// sessions, on a private Xvfb started here; and the program's peak memory (VmHWM) once it has
// sat idle with its window open for a second. The time runs until the X server maps the main
// window, which Qt does once the window's first frame is ready to be painted.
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
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {

using namespace velmo;

class PrivateXServer {
public:
    PrivateXServer() {
        for (int number = 140; number < 200; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            display = QStringLiteral(":%1").arg(number);
            server.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                                  QStringLiteral("tcp")});
            const auto socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            for (int i = 0; i < 500 && !QFile::exists(socket); ++i)
                QThread::msleep(10);
            connection = xcb_connect(display.toLatin1().constData(), nullptr);
            if (!xcb_connection_has_error(connection))
                return;
            xcb_disconnect(connection);
            connection = nullptr;
            server.kill();
            server.waitForFinished();
        }
    }

    ~PrivateXServer() {
        if (connection)
            xcb_disconnect(connection);
        server.terminate();
        server.waitForFinished();
    }

    // Waits for a top-level window at least `minimumWidth` wide to be mapped.
    bool waitForMappedWindow(int minimumWidth, int timeoutMs) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < timeoutMs) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection),
                                                                             &std::free);
            if (!event) {
                QThread::usleep(200);
                continue;
            }
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, map->window), nullptr),
                &std::free);
            if (geometry && geometry->width >= minimumWidth)
                return true;
        }
        return false;
    }

    void watchRoot() {
        const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }

    QString display;
    QProcess server;
    xcb_connection_t* connection = nullptr;
};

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

std::optional<double> peakMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return std::nullopt;
}

void BM_LaunchToMainWindow(benchmark::State& state) {
    int argc = 1;
    char name[] = "LaunchBenchmark";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    PrivateXServer x;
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
        peak = std::max(peak, peakMegabytes(program.processId()).value_or(0));
        ::kill(pid_t(program.processId()), SIGTERM);
        program.waitForFinished(15000);
    }
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_LaunchToMainWindow)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
