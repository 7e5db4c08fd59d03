// Saving one transcript segment during a live session, with the journal flushed on every commit
// (synchronous FULL) or only at checkpoints (NORMAL, what the connection uses); and loading the
// sessions, in full or as the list without the long texts, with large backgrounds.
#include "Storage/Database.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace velmo::core;

namespace {

// The store is a file inside the given folder, and QTemporaryDir deletes that folder when
// destroyed, so callers declare the folder before the database and the database goes first. A
// failed open ends the whole run through qFatal, since no benchmark could go on without a store.
std::shared_ptr<Database> openIn(const QTemporaryDir& folder) {
    auto database = Database::open(folder.filePath(QStringLiteral("bench.sqlite")));
    if (!database) {
        qFatal("%s", qPrintable(database.error().description()));
    }
    return *database;
}

// Ids follow the index, so different indexes give different sessions, created 60 s apart. Every
// third one has no start time: index 3 is created at 1700000180 and never started, while index 4
// is created at 1700000240 and started at 1700000270.
Session benchSession(int index, const QString& background) {
    Session session{};
    session.id = QStringLiteral("session-%1").arg(index);
    session.title = QStringLiteral("Session %1").arg(index);
    session.kind = SessionKind::interview;
    session.background = background;
    session.briefing = QStringLiteral("Briefing");
    session.languageIdentifier = QStringLiteral("en-US");
    session.status = SessionStatus::ended;
    session.createdAt = 1700000000.0 + index * 60.0;
    if (index % 3 != 0)
        session.startedAt = session.createdAt + 30.0;
    return session;
}

void SaveSegment(benchmark::State& state) {
    QTemporaryDir folder;
    auto database = openIn(folder);
    const char* mode = state.range(0) == 2 ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
    // SQLite keeps the synchronous setting per connection, so it is set on the very connection
    // that saves the segments.
    if (!database->connection().execute(QString::fromLatin1(mode)))
        state.SkipWithError("pragma failed");
    (void)database->saveSession(benchSession(0, QString()));

    std::vector<double> microseconds;
    int index = 0;
    const QString text =
        QStringLiteral("So tell me about a time you had to deal with a difficult stakeholder and how "
                       "you handled the disagreement about the project's scope.");
    for (auto _ : state) {
        // The index gives each round a new id and a start one second later, so no round saves a
        // segment under an id already used.
        const TranscriptSegment segment{QStringLiteral("segment-%1").arg(index),
                                        QStringLiteral("session-0"),
                                        Speaker::them,
                                        text,
                                        1700000000.0 + index,
                                        1700000001.0 + index};
        // The library reports averages, so each save is timed by hand for the percentiles;
        // building the segment stays outside this span.
        const auto start = std::chrono::steady_clock::now();
        if (!database->saveSegment(segment))
            state.SkipWithError("save failed");
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        ++index;
    }
    // The percentiles are read by position, which needs sorted samples: of 2,000, the median is at
    // index 1000 and the 99th percentile at index 1980.
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
}
BENCHMARK(SaveSegment)
    ->ArgName("synchronous")
    ->Arg(2)
    ->Arg(1)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// Every stored session, read by the list query or by the full one.
void readSessions(benchmark::State& state, Expected<std::vector<Session>, SQLiteError> (Database::*read)()) {
    QTemporaryDir folder;
    auto database = openIn(folder);
    // A résumé-like text of 5,000 characters, mostly ASCII.
    QString background;
    // The 66-character line is added until the text reaches 5,000: 76 copies make 5,016, which the
    // truncation cuts to size.
    while (background.size() < 5000)
        background += QStringLiteral("Senior engineer at Müller & Söhne, Zürich: led the payments team. ");
    background.truncate(5000);
    (void)database->connection().transaction([&]() -> Expected<void, SQLiteError> {
        for (int index = 0; index < state.range(0); ++index) {
            // A failed save ends the filling early. The transaction's result is dropped, so the
            // session count checked in each round is what reveals it.
            if (auto saved = database->saveSession(benchSession(index, background)); !saved)
                return saved;
        }
        return {};
    });
    for (auto _ : state) {
        auto sessions = ((*database).*read)();
        if (!sessions || sessions->size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("wrong session count");
        benchmark::DoNotOptimize(sessions);
    }
}
void Sessions(benchmark::State& state) {
    readSessions(state, &Database::sessions);
}
BENCHMARK(Sessions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void SessionList(benchmark::State& state) {
    readSessions(state, &Database::sessionList);
}
BENCHMARK(SessionList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
