// What start-up costs the store: opening the file and closing the sessions a crash left live, with
// long backgrounds and briefings in every row. One session is live before each round. The bytes
// counter is what the process read through system calls during the rounds (page cache included).
#include "Storage/Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace velmo::core;

namespace {

// Repeats the line until the text holds at least 5,000 characters, then cuts it to exactly that.
// The line must not be empty, or the loop would never end.
QString longText(const QString& line) {
    QString text;
    while (text.size() < 5000)
        text += line;
    text.truncate(5000);
    return text;
}

// All sessions start out ended, with both times set: index 7 is created at 1700000420, started at
// 1700000450 and ended at 1700002220.
Session storedSession(int index, const QString& background, const QString& briefing) {
    Session session{};
    session.id = QStringLiteral("session-%1").arg(index);
    session.title = QStringLiteral("Session %1").arg(index);
    session.kind = SessionKind::interview;
    session.background = background;
    session.briefing = briefing;
    session.languageIdentifier = QStringLiteral("en-US");
    session.status = SessionStatus::ended;
    session.createdAt = 1700000000.0 + index * 60.0;
    session.startedAt = session.createdAt + 30.0;
    session.endedAt = session.createdAt + 1800.0;
    return session;
}

// The store of each size is built once for the whole run.
const QString& storeWith(int sessions) {
    // The map owns the folders because destroying a QTemporaryDir deletes its files; they have to
    // last as long as the paths handed out. Entries of a std::map stay in place when others are
    // added, so a returned reference stays valid.
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    static std::map<int, QString> paths;
    if (const auto found = paths.find(sessions); found != paths.end())
        return found->second;
    auto folder = std::make_unique<QTemporaryDir>();
    const QString path = folder->filePath(QStringLiteral("startup.sqlite"));
    auto database = Database::open(path);
    if (!database)
        qFatal("%s", qPrintable(database.error().description()));
    const QString background =
        longText(QStringLiteral("Senior engineer at Müller & Söhne, Zürich: led the payments team. "));
    const QString briefing =
        longText(QStringLiteral("The panel asks about system design, incidents and ownership. "));
    (void)(*database)->connection().transaction([&]() -> Expected<void, SQLiteError> {
        for (int index = 0; index < sessions; ++index) {
            if (auto saved = (*database)->saveSession(storedSession(index, background, briefing)); !saved)
                return saved;
        }
        return {};
    });
    folders.emplace(sessions, std::move(folder));
    return paths.emplace(sessions, path).first->second;
}

// The kernel's count runs from the start of the process, so callers subtract two readings. For
// "rchar: 3200", dropping the six-character prefix and trimming leaves 3200. Where the file can't
// be opened the result is 0, and MB_read then comes out as 0.
qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

void OpenAndCloseInterrupted(benchmark::State& state) {
    const QString& path = storeWith(static_cast<int>(state.range(0)));
    // The id must exist in every store size used; the smallest, 1,000 sessions, holds indexes 0 to
    // 999.
    const QString liveOne = QStringLiteral("UPDATE sessions SET status = 'live', ended_at = NULL WHERE id = "
                                           "'session-7'");
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // This handle lives in its own block, so it is gone before the timed open begins.
            auto database = Database::open(path);
            if (!database || !(*database)->connection().execute(liveOne))
                state.SkipWithError("could not mark a session live");
        }
        // Read after the session is marked live, so that the bytes of that preparation aren't
        // counted.
        const qint64 before = bytesReadSoFar();
        state.ResumeTiming();
        auto database = Database::open(path);
        if (!database) {
            state.SkipWithError("open failed");
            break;
        }
        auto closed = (*database)->closeInterruptedSessions(1700000000.0);
        // Exactly one is expected, because each round marks the same single session live again and
        // the rest are stored as ended.
        if (!closed || *closed != 1)
            state.SkipWithError("wrong number of sessions closed");
        // Letting go of the store here, before the pause, puts that work into both the time and
        // the byte count.
        database->reset();
        state.PauseTiming();
        bytes += bytesReadSoFar() - before;
        state.ResumeTiming();
    }
    // kAvgIterations divides the total by the rounds: 30,000,000 bytes over 10 rounds show as 3
    // MB.
    state.counters["MB_read"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(OpenAndCloseInterrupted)
    ->ArgName("sessions")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

} // namespace
