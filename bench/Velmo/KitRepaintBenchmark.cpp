// One repaint of the kit's most frequently redrawn controls, on the offscreen platform: a glass
// button with a symbol, a text and a shortcut chip (the overlay's Answer button), and a level meter
// following a new level each time (the microphone's meter, redrawn with every reading). Each runs
// at zoom 1 and at the overlay's largest zoom, 1.6, and reports the median and the 95th percentile
// of its repaints as counters, in milliseconds.
#include "Components/AnimationTiming.h"
#include "Components/GlassButton.h"
#include "Components/LevelMeter.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "WidgetApplication.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using velmo::bench::application;

using namespace velmo::app;
using SteadyClock = std::chrono::steady_clock;

double quantile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
}

// Repaints `widget` into an image of its size for every iteration, `before` changing what it shows.
template <typename Change> void measureRepaint(benchmark::State& state, QWidget& widget, Change before) {
    SchemePalette::apply(&widget, ColorScheme::dark);
    widget.resize(widget.sizeHint().expandedTo(QSize(1, 1)));
    widget.show();
    QCoreApplication::processEvents();
    QImage target(widget.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> samples;
    std::size_t iteration = 0;
    for (auto _ : state) {
        before(iteration++);
        const auto start = SteadyClock::now();
        widget.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        samples.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["median_ms"] = quantile(samples, 0.5);
    state.counters["p95_ms"] = quantile(samples, 0.95);
}

void GlassButtonRepaint(benchmark::State& state) {
    application();
    GlassButton button(QStringLiteral("Answer"), GlassButtonStyle::Kind::accent, 30);
    button.setSymbol(QStringLiteral("sparkles"));
    button.setTextWeight(QFont::DemiBold);
    button.setShortcutKeys(QStringLiteral("Ctrl+Alt+↵"));
    button.setMetrics(Metrics(double(state.range(0)) / 10));
    measureRepaint(state, button, [&button](std::size_t i) { button.setDown(i % 2 == 1); });
}
BENCHMARK(GlassButtonRepaint)->Arg(10)->Arg(16)->ArgName("zoomTenths")->Unit(benchmark::kMicrosecond);

void LevelMeterRepaint(benchmark::State& state) {
    application();
    LevelMeter meter(Theme::live());
    meter.setMetrics(Metrics(double(state.range(0)) / 10));
    meter.setFixedWidth(meter.sizeHint().width() * 2);
    const float levels[] = {0.0f, 0.01f, 0.04f, 0.09f, 0.12f, 0.03f};
    measureRepaint(state, meter, [&](std::size_t i) { meter.setLevel(levels[i % std::size(levels)]); });
}
BENCHMARK(LevelMeterRepaint)->Arg(10)->Arg(16)->ArgName("zoomTenths")->Unit(benchmark::kMicrosecond);

} // namespace
