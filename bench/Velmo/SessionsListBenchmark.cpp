// The sessions list page over 10,000 stored sessions in a window of the offscreen platform:
// building and first drawing the page, one typed character in its search field with the redraw
// it causes (also over 50,000), and one frame of scrolling through the whole list (a step of the
// scroll bar and the redraw). PlainListTypeCharacter is the reference for typing: a QListView
// behind a case-insensitive filter proxy over the same rows' titles and companies, in a window of
// the same size. Redraws are what the window's event loop paints of what changed. Each reports
// its median and 95th percentile as counters, in milliseconds.
#include "Components/AnimationTiming.h"
#include "Components/SchemePalette.h"
#include "Screens/Sessions/DeletePrompt.h"
#include "Screens/Sessions/SessionRowList.h"
#include "Screens/Sessions/SessionsListView.h"
#include "StoredSessionsModel.h"
#include "WidgetApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using velmo::bench::application;

using namespace velmo;
using SteadyClock = std::chrono::steady_clock;

constexpr int sessionCount = 10000;

// One stored list at a time: the one of 50,000 sessions takes more than a gigabyte.
bench::StoredSessionsModel& stored(int count = sessionCount) {
    application();
    static std::unique_ptr<bench::StoredSessionsModel> model;
    static int made = 0;
    if (!model || made != count) {
        model.reset();
        model = std::make_unique<bench::StoredSessionsModel>(count);
        made = count;
    }
    return *model;
}

// Alternately narrows to a tenth of the sessions and widens back to all of them.
const QStringList typedTexts = {QStringLiteral("company 1"), QStringLiteral("company ")};

class NoPrompt final : public app::DeletePrompt {
public:
    void ask(QWidget*, const QString&, const QString&, const QString&, std::function<void(bool)>) override {}
};

double quantile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
}

void report(benchmark::State& state, const std::vector<double>& samples) {
    state.counters["median_ms"] = quantile(samples, 0.5);
    state.counters["p95_ms"] = quantile(samples, 0.95);
}

double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Paints whatever the last change left to paint.
void redraw() {
    QCoreApplication::processEvents();
}

void open(app::SessionsListView& page) {
    app::SchemePalette::apply(&page, app::ColorScheme::light);
    page.resize(784, 690);
    page.show();
    redraw();
}

void ShowPage(benchmark::State& state) {
    app::AppModel& model = stored().model();
    NoPrompt prompt;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        app::SessionsListView page(model, prompt);
        open(page);
        samples.push_back(millisecondsSince(start));
    }
    report(state, samples);
}
BENCHMARK(ShowPage)->Iterations(20)->Unit(benchmark::kMillisecond);

void TypeCharacter(benchmark::State& state) {
    app::AppModel& model = stored(int(state.range(0))).model();
    NoPrompt prompt;
    app::SessionsListView page(model, prompt);
    open(page);
    std::vector<double> samples;
    std::size_t iteration = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        page.searchField()->setText(typedTexts[qsizetype(iteration++ % 2)]);
        redraw();
        samples.push_back(millisecondsSince(start));
    }
    report(state, samples);
}

void PlainListTypeCharacter(benchmark::State& state) {
    app::AppModel& model = stored(int(state.range(0))).model();
    QStringList texts;
    for (const core::Session& session : model.sessions())
        texts.append(session.displayTitle() + QStringLiteral(" \u00B7 ") + session.company);
    QStringListModel rows(texts);
    QSortFilterProxyModel filtered;
    filtered.setSourceModel(&rows);
    filtered.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* field = new QLineEdit(&page);
    auto* list = new QListView(&page);
    list->setUniformItemSizes(true);
    list->setModel(&filtered);
    column->addWidget(field);
    column->addWidget(list, 1);
    QObject::connect(field, &QLineEdit::textChanged, &filtered, &QSortFilterProxyModel::setFilterFixedString);
    page.resize(784, 690);
    page.show();
    redraw();
    std::vector<double> samples;
    std::size_t iteration = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        field->setText(typedTexts[qsizetype(iteration++ % 2)]);
        redraw();
        samples.push_back(millisecondsSince(start));
    }
    report(state, samples);
}

BENCHMARK(TypeCharacter)->Arg(10000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainListTypeCharacter)->Arg(10000)->Iterations(200)->Unit(benchmark::kMillisecond);

void ScrollFrame(benchmark::State& state) {
    app::AppModel& model = stored().model();
    NoPrompt prompt;
    app::SessionsListView page(model, prompt);
    open(page);
    QScrollBar* bar = page.rowList()->verticalScrollBar();
    // A frame's worth of a fast fling: 150 pixels, through the whole list and back to the top.
    const int step = 150;
    std::vector<double> samples;
    for (auto _ : state) {
        const int next = bar->value() + step > bar->maximum() ? 0 : bar->value() + step;
        const auto start = SteadyClock::now();
        bar->setValue(next);
        redraw();
        samples.push_back(millisecondsSince(start));
    }
    report(state, samples);
}
BENCHMARK(ScrollFrame)->Iterations(5000)->Unit(benchmark::kMillisecond);
// Last, so that the larger list is made once.
BENCHMARK(TypeCharacter)->Arg(50000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainListTypeCharacter)->Arg(50000)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
