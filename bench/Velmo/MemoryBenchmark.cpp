// The real talkzaffo program's peak memory (VmHWM) on a private Xvfb: idle with its main window
// open, and live with the microphone and the system audio both captured from a private PulseAudio
// and each fed speech for its recogniser. Reported as counters; the times mean nothing.
#include "FilledButton.h"
#include "PeakMemory.h"
#include "PrivateXServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <functional>
#include <memory>

namespace {

using namespace velmo;

const QString mainTitle = QStringLiteral("TalkZaffo");
const QString overlayTitle = QStringLiteral("TalkZaffo Overlay");
// The kit's accent in the light and the dark scheme: the fill of each page's main button.
const QList<QColor> accent{QColor(0x0B7F66), QColor(0x149A7C)};

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// The program with folders of its own, on the benchmark's display and sound server.
class Program {
public:
    Program(const QString& display, const QString& pulseServer) {
        for (const auto* folder : {"data", "config", "runtime"})
            QDir(folders_.path()).mkdir(QString::fromLatin1(folder));
        QFile::setPermissions(folders_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), display);
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), folders_.filePath(QStringLiteral("data")));
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), folders_.filePath(QStringLiteral("config")));
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders_.filePath(QStringLiteral("runtime")));
        environment_.insert(QStringLiteral("HOME"), folders_.path());
        environment_.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
        environment_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process_.setProcessEnvironment(environment_);
        process_.start(QStringLiteral(TALKZAFFO_PROGRAM), QStringList());
    }

    ~Program() {
        ::kill(pid_t(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(15000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QStringList visibleWindows(const QString& title) {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QLatin1Char('^') + title + QLatin1Char('$')})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString xdotool(const QStringList& arguments) {
        return run(QStringLiteral("xdotool"), arguments, environment_);
    }

    qint64 pid() const { return process_.processId(); }

private:
    QTemporaryDir folders_;
    QProcessEnvironment environment_;
    QProcess process_;
};

// A PulseAudio of the benchmark's own, from the test suites' recipe.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        started_ = QProcess::execute(script(), {QStringLiteral("start"), directory_.path()}) == 0;
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("PULSE_SERVER"), server());
    }
    ~PrivateSoundServer() { QProcess::execute(script(), {QStringLiteral("stop"), directory_.path()}); }

    bool started() const { return started_; }
    QString server() const { return QStringLiteral("unix:") + directory_.filePath(QStringLiteral("native")); }
    int recordingStreams() const {
        return int(run(QStringLiteral("pactl"),
                       {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")},
                       environment_)
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       .size());
    }
    // Plays `file` over and over into `sink` until the returned process is deleted.
    std::unique_ptr<QProcess> playLooped(const QString& file, const QString& sink) const {
        auto player = std::make_unique<QProcess>();
        player->setProcessEnvironment(environment_);
        player->start(QStringLiteral("sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("while paplay --device=\"$0\" \"$1\"; do :; done"), sink, file});
        return player;
    }

private:
    static QString script() { return QStringLiteral(VELMO_SOURCE_DIR "/scripts/sound-server"); }

    QTemporaryDir directory_;
    QProcessEnvironment environment_;
    bool started_ = false;
};

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "MemoryBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

void BM_IdleMainWindowPeakMemory(benchmark::State& state) {
    application();
    bench::PrivateXServer x;
    if (!x.connection) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        Program program(x.display, QStringLiteral("unix:/nonexistent/no-sound-server"));
        if (!waitFor([&] { return program.visibleWindows(mainTitle).size() == 1; }, 20000)) {
            state.SkipWithError("the main window did not appear");
            return;
        }
        QThread::sleep(2);
        peak = std::max(peak, bench::peakMegabytes(program.pid()).value_or(0));
    }
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_IdleMainWindowPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiveTwoRecognisersPeakMemory(benchmark::State& state) {
    application();
    bench::PrivateXServer x;
    PrivateSoundServer sound;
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
        Program program(x.display, sound.server());
        if (!waitFor([&] { return program.visibleWindows(mainTitle).size() == 1; }, 20000)) {
            state.SkipWithError("the main window did not appear");
            return;
        }
        // As a user would: "Create session" on the empty list, the editor's "Next" and "Create job
        // interview session", then "Start session", each the lowest accent-filled button of its page,
        // clicked once it stands still.
        const QString window = program.visibleWindows(mainTitle).value(0);
        std::optional<QRect> clicked;
        for (int step = 0; step < 4; ++step) {
            std::optional<QRect> seen;
            std::optional<QRect> button;
            const bool found = waitFor(
                [&] {
                    const auto lowest = bench::lowestFilledButton(x.connection, window.toUInt(), accent, 40);
                    if (lowest && lowest == seen && lowest != clicked)
                        button = lowest;
                    seen = lowest;
                    return button.has_value();
                },
                20000);
            if (!found) {
                state.SkipWithError("a button on the way to the live session was not found");
                return;
            }
            program.xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                             QStringLiteral("--window"), window, QString::number(button->center().x()),
                             QString::number(button->center().y()), QStringLiteral("click"),
                             QStringLiteral("1")});
            clicked = button;
        }
        if (!waitFor([&] { return program.visibleWindows(overlayTitle).size() == 1; }, 20000)) {
            state.SkipWithError("the session did not go live");
            return;
        }
        if (!waitFor([&] { return sound.recordingStreams() >= 2; }, 20000)) {
            state.SkipWithError("the microphone and the system audio are not both captured");
            return;
        }
        const auto microphone = sound.playLooped(speech, QStringLiteral("micsink"));
        const auto system = sound.playLooped(speech, QStringLiteral("spk"));
        QThread::sleep(15);
        peak = std::max(peak, bench::peakMegabytes(program.pid()).value_or(0));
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
