/*
 * Drives the sound server from outside with command-line tools and records what a capture
 * delivers. Queries run pactl, wait for it and parse its output, so each answer is a fresh look at
 * the server and callers poll until it shows what they expect. NamedClient ties a capture's
 * streams to a name that the queries can filter by. Tally is filled by the capture's handler on
 * one thread and read by the test on another, with a mutex around its vectors and atomics for its
 * counters.
 */
#include "CaptureTestTools.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <chrono>
#include <cmath>

namespace capture_test {

namespace {

QProcessEnvironment environmentFor(const QString& server) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no server given, the child process keeps the PULSE_SERVER it inherits.
    if (!server.isEmpty()) {
        environment.insert(QStringLiteral("PULSE_SERVER"), server);
    }
    return environment;
}

} // namespace

QString speechFile(const QString& dir, const QString& name, const QString& text) {
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".wav");
    QProcess process;
    process.start(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("slt"),
                                            QStringLiteral("-t"), text, QStringLiteral("-o"), path});
    // Blocks until flite has exited, for 30 s at most, so that a player started next finds the
    // whole file.
    process.waitForFinished(30000);
    return path;
}

QString pactl(const QString& server, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environmentFor(server));
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    // Standard output alone is returned; when pactl cannot run or reach the server, callers see an
    // empty string.
    return QString::fromUtf8(process.readAllStandardOutput());
}

QJsonArray list(const QString& server, const QString& what) {
    // Text that is not a JSON array yields an empty array, so a server that is down looks the same
    // as one with nothing to list.
    return QJsonDocument::fromJson(
               pactl(server, {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"), what})
                   .toUtf8())
        .array();
}

std::vector<int> sourcesOfRecorders(const QString& server, const QString& applicationName) {
    std::vector<int> sources;
    for (const auto& value : list(server, QStringLiteral("source-outputs"))) {
        const QJsonObject output = value.toObject();
        if (output.value(QStringLiteral("properties"))
                .toObject()
                .value(QStringLiteral("application.name"))
                .toString() == applicationName) {
            sources.push_back(output.value(QStringLiteral("source")).toInt());
        }
    }
    return sources;
}

std::optional<int> sourceIndex(const QString& server, const QString& name) {
    for (const auto& value : list(server, QStringLiteral("sources"))) {
        const QJsonObject source = value.toObject();
        if (source.value(QStringLiteral("name")).toString() == name) {
            return source.value(QStringLiteral("index")).toInt();
        }
    }
    return std::nullopt;
}

std::optional<int> moduleIndex(const QString& server, const QString& name, const QString& argument) {
    // The JSON list leaves out module indexes; the short list has them first.
    const QStringList lines =
        pactl(server, {QStringLiteral("list"), QStringLiteral("modules"), QStringLiteral("short")})
            .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Fields are index, name and argument, separated by tabs: "23, module-remap-source,
        // source_name=mic" gives 23. The empty last line has a single field and is passed over.
        // The default argument is empty, which matches whatever the module was loaded with.
        if (fields.size() >= 3 && fields[1] == name && fields[2].contains(argument)) {
            bool parsed = false;
            const int index = fields[0].toInt(&parsed);
            if (parsed) {
                return index;
            }
        }
    }
    return std::nullopt;
}

NamedClient::NamedClient(const QString& prefix)
    : name_(prefix + QString::number(QCoreApplication::applicationPid())) {}

velmo::core::PulseContext::Options NamedClient::options(const QString& server) const {
    velmo::core::PulseContext::Options options;
    options.applicationName = name_;
    options.server = server;
    return options;
}

std::vector<int> NamedClient::sourcesOfRecorders(const QString& server) const {
    // The namespace must be spelled out: inside the class the plain name finds this one-argument
    // member instead of the free function.
    return capture_test::sourcesOfRecorders(server, name_);
}

bool NamedClient::recordsFrom(const QString& server, const QString& source) const {
    const auto index = sourceIndex(server, source);
    const auto sources = sourcesOfRecorders(server);
    // The two lists come from separate pactl runs, so a change in between can give a false answer
    // for a moment; use it inside a polling wait. A missing source gives false before the index is
    // read.
    return index && sources.size() == 1 && sources.front() == *index;
}

Player::Player(const QString& server, const QString& sink, const QString& file) {
    process_.setProcessEnvironment(environmentFor(server));
    process_.start(QStringLiteral("paplay"), {QStringLiteral("-d"), sink, file});
    // Waits for the launch only; playback then runs alongside the test.
    process_.waitForStarted(5000);
}

Player::~Player() {
    // Kill and then wait, so that the QProcess is not destroyed while its child still runs.
    process_.kill();
    process_.waitForFinished(5000);
}

bool Player::isFinished() const {
    // Also true when paplay never started.
    return process_.state() == QProcess::NotRunning;
}

void Tally::add(const velmo::core::AudioBuffer& buffer, bool onLoopThread) {
    // The flag only ever goes from true to false, so a single call from another thread shows at
    // the end.
    if (!onLoopThread) {
        allOnLoopThread_ = false;
    }
    const qsizetype frames = buffer.frameLength();
    const int stride = buffer.stride();
    qint64 loud = 0;
    double squares = 0;
    std::lock_guard lock(mutex_);
    format_ = buffer.format();
    frameLengths_.push_back(frames);
    for (qsizetype f = 0; f < frames; ++f) {
        float value = 0;
        // The sample type is found by asking for each pointer in turn. If neither is there, the
        // frame is stored as 0, which keeps samples_ as long as the sum of the frame lengths.
        if (const float* samples = buffer.floatChannel(0)) {
            value = samples[f * stride];
        } else if (const qint16* samples = buffer.int16Channel(0)) {
            // Dividing by 32768 keeps the range within -1 ... 1: -32768 becomes -1 and 16384
            // becomes 0.5. The loudness limit of 0.05 is thus passed from 1639 upwards.
            value = samples[f * stride] / 32768.0f;
        }
        samples_.push_back(value);
        squares += double(value) * value;
        if (std::fabs(value) > loudness) {
            ++loud;
        }
    }
    // One time stamp per buffer, taken after its samples are read; a buffer without frames gets 0
    // instead of a division by zero.
    energies_.emplace_back(steadyNow(), frames > 0 ? squares / double(frames) : 0.0);
    // The counters rise last, while the mutex is held. A test that sees them move without locking
    // and then asks for samples() finds this buffer already in there.
    loudFrames_ += loud;
    ++calls_;
}

std::optional<velmo::core::AudioFormat> Tally::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

std::vector<qsizetype> Tally::frameLengths() const {
    std::lock_guard lock(mutex_);
    return frameLengths_;
}

std::vector<std::pair<double, double>> Tally::energies() const {
    std::lock_guard lock(mutex_);
    return energies_;
}

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<float> Tally::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

} // namespace capture_test
