/*
 * Runs a PulseAudio for the lifetime of one object by calling a script with "start" and "stop" on
 * the same temporary directory. The socket address in that directory ties the rest together: it
 * goes to the program under test and, through the stored environment, to the pactl and paplay
 * processes. Check started() before relying on the other methods.
 */
#pragma once

#include "ProcessTools.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace velmo::bench {

// A PulseAudio of the benchmark's own, from the test suites' recipe.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        // Blocks until the script returns; one that cannot be run gives a negative code, so it too
        // counts as not started.
        started_ = QProcess::execute(script(), {QStringLiteral("start"), directory_.path()}) == 0;
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("PULSE_SERVER"), server());
    }
    // Members are destroyed after this body, so the directory still exists while the script stops
    // the server.
    ~PrivateSoundServer() { QProcess::execute(script(), {QStringLiteral("stop"), directory_.path()}); }

    bool started() const { return started_; }
    QString server() const { return QStringLiteral("unix:") + directory_.filePath(QStringLiteral("native")); }
    // pactl prints one line per stream. Dropping empty parts matters: two lines ending in a
    // newline would otherwise count as 3. No output, as when pactl fails, gives 0.
    int recordingStreams() const {
        return int(
            runTool(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")},
                    environment_)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .size());
    }
    // Plays `file` over and over into `sink` until the returned process is deleted.
    std::unique_ptr<QProcess> playLooped(const QString& file, const QString& sink) const {
        auto player = std::make_unique<QProcess>();
        player->setProcessEnvironment(environment_);
        // sh hands the arguments after the script to it as $0 and $1, here the sink and the file,
        // so neither needs quoting. The loop ends once paplay fails.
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

} // namespace velmo::bench
