// A reload of the application model's lists with 10,000 stored sessions, each with a 5,000
// character background: what the main thread pays after every change to sessions.
#include "StoredSessionsModel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

void Reload(benchmark::State& state) {
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    bench::StoredSessionsModel stored(static_cast<int>(state.range(0)));
    app::AppModel& model = stored.model();
    for (auto _ : state) {
        model.reload();
        if (model.sessions().size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("wrong session count");
    }
}
BENCHMARK(Reload)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
