#pragma once

#include "Audio/AudioBuffer.h"
#include "Audio/Platform/PulseContext.h"

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

// Helpers for the capture tests: speech and test signals as WAV files, players and pactl against
// a given server (empty: the shared one from PULSE_SERVER), and a thread-safe tally of what a
// capture handed out.
namespace capture_test {

// flite's US English speech as a WAV file in `dir`: the recogniser hears it almost word for word.
QString speechFile(const QString& dir, const QString& name, const QString& text);

QString pactl(const QString& server, const QStringList& arguments);
// `pactl -f json list <what>`.
QJsonArray list(const QString& server, const QString& what);
// The source index of each record stream opened by the client named `applicationName`.
std::vector<int> sourcesOfRecorders(const QString& server, const QString& applicationName);
std::optional<int> sourceIndex(const QString& server, const QString& name);
// The first module of that name whose argument contains `argument`.
std::optional<int> moduleIndex(const QString& server, const QString& name, const QString& argument = {});

// A sound-server client named once per test process, so that test cases running side by side on
// the shared server see only their own streams.
class NamedClient {
public:
    explicit NamedClient(const QString& prefix);

    const QString& name() const { return name_; }
    velmo::core::PulseContext::Options options(const QString& server = {}) const;
    std::vector<int> sourcesOfRecorders(const QString& server) const;
    // Exactly one record stream of ours is open, and it reads `source`.
    bool recordsFrom(const QString& server, const QString& source) const;

private:
    QString name_;
};

// Plays a file into a sink for as long as it lives.
class Player {
public:
    Player(const QString& server, const QString& sink, const QString& file);
    ~Player();
    bool isFinished() const;

private:
    QProcess process_;
};

// What a handler saw, for the test's thread to read.
class Tally {
public:
    // A sample counts as loud above this absolute value (floats; 16-bit scaled to -1 ... 1).
    static constexpr float loudness = 0.05f;

    void add(const velmo::core::AudioBuffer& buffer, bool onLoopThread);

    int calls() const { return calls_; }
    qint64 loudFrames() const { return loudFrames_; }
    bool allOnLoopThread() const { return allOnLoopThread_; }
    std::optional<velmo::core::AudioFormat> format() const;
    std::vector<qsizetype> frameLengths() const;
    // Channel 0 of everything received, as floats.
    std::vector<float> samples() const;
    // Per buffer: when it arrived (steady clock, seconds) and the mean square of channel 0.
    std::vector<std::pair<double, double>> energies() const;

private:
    std::atomic<int> calls_ = 0;
    std::atomic<qint64> loudFrames_ = 0;
    std::atomic<bool> allOnLoopThread_ = true;
    mutable std::mutex mutex_;
    std::optional<velmo::core::AudioFormat> format_;
    std::vector<qsizetype> frameLengths_;
    std::vector<float> samples_;
    std::vector<std::pair<double, double>> energies_;
};

// Seconds on the steady clock that Tally::energies uses.
double steadyNow();

} // namespace capture_test
