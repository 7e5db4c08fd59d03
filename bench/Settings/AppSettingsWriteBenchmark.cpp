#include "Runtime/Scheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/AppSettings.h"
#include "Settings/Platform/UserDefaults.h"
#include "Settings/UserDefaultsStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

using namespace velmo::core;

namespace {

// Holds the coalesced write so the benchmark runs it on its own thread, as the event loop would.
class ManualScheduler final : public Scheduler {
public:
    Timer singleShot(double, std::function<void()> action) override {
        auto entry = std::make_shared<Entry>();
        entry->action = std::move(action);
        pending.push_back(entry);
        return Timer(entry);
    }
    void post(std::function<void()> action) override { static_cast<void>(singleShot(0, std::move(action))); }

    void runPending() {
        auto entries = std::move(pending);
        pending.clear();
        for (auto& entry : entries) {
            if (entry->action) {
                auto action = std::move(entry->action);
                entry->action = nullptr;
                action();
            }
        }
    }

private:
    struct Entry final : Timer::Control {
        void cancel() override { action = nullptr; }
        bool isPending() const override { return static_cast<bool>(action); }
        std::function<void()> action;
    };
    std::vector<std::shared_ptr<Entry>> pending;
};

// A slider being dragged: 100 assignments of the zoom and the opacity, then the one write to disk
// they are coalesced into. Everything measured runs on the calling (main) thread.
void burstOf100Assignments(benchmark::State& state, bool includeWrite) {
    QTemporaryDir home;
    ManualScheduler scheduler;
    auto defaults = std::make_shared<UserDefaults>(home.path(), QStringLiteral("TalkZaffo"),
                                                   SystemClock::shared(), scheduler);
    AppSettings settings(std::make_shared<UserDefaultsStore>(defaults));
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            settings.setZoom(0.7 + (i % 10) * 0.1);
            settings.setOverlayOpacity(20 + (i + round) % 9 * 10);
        }
        if (includeWrite) {
            scheduler.runPending();
        } else {
            state.PauseTiming();
            scheduler.runPending();
            state.ResumeTiming();
        }
        ++round;
    }
}

// For comparison: the same burst waited for until it is on disk, as at exit.
void BM_BurstOf100AssignmentsUntilOnDisk(benchmark::State& state) {
    QTemporaryDir home;
    ManualScheduler scheduler;
    auto defaults = std::make_shared<UserDefaults>(home.path(), QStringLiteral("TalkZaffo"),
                                                   SystemClock::shared(), scheduler);
    AppSettings settings(std::make_shared<UserDefaultsStore>(defaults));
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            settings.setZoom(0.7 + (i % 10) * 0.1);
        }
        defaults->synchronize();
    }
}

void BM_BurstOf100AssignmentsWithTheirWrite(benchmark::State& state) {
    burstOf100Assignments(state, true);
}

void BM_BurstOf100AssignmentsAlone(benchmark::State& state) {
    burstOf100Assignments(state, false);
}

} // namespace

BENCHMARK(BM_BurstOf100AssignmentsWithTheirWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstOf100AssignmentsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstOf100AssignmentsUntilOnDisk)->Unit(benchmark::kMillisecond);
