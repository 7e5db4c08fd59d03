// Importing a 100-page PDF through the importer: the time to the text on the main thread, and the
// longest main-thread stall while the document is read on a worker.
#include "MainThreadStall.h"
#include "Runtime/EventLoopScheduler.h"
#include "Services/DocumentImporter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

// The painter is declared after the writer and so destroyed first, which ends the painting and
// completes the file before the caller uses the path.
QString hundredPagePDF(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QPdfWriter writer(path);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    painter.setFont(font);
    for (int page = 0; page < 100; ++page) {
        // The writer starts on its first page, so 99 calls make 100 pages.
        if (page > 0) {
            writer.newPage();
        }
        for (int line = 0; line < 45; ++line) {
            // Positions are in the writer's own units: the baselines run from 400 down to 400 + 44
            // * 280 = 12720.
            painter.drawText(
                300, 400 + line * 280,
                QStringLiteral("Page %1, line %2: the quarterly plan covers hiring, delivery and review.")
                    .arg(page + 1)
                    .arg(line + 1));
        }
    }
    return path;
}

void BM_ImportHundredPagePDF(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString path = hundredPagePDF(dir);
    core::EventLoopScheduler mainThread;
    app::DocumentImporter importer(mainThread, app::ImportLimits::webTimeoutSeconds,
                                   {QStringLiteral(TALKZAFFO_READER_PROGRAM)});
    double longestStall = 0;
    qsizetype characters = 0;
    for (auto _ : state) {
        // Empty until the importer's callback fills it; text and error both count as a result, so
        // either one ends the wait below.
        std::optional<app::DocumentImporter::Result> result;
        core::Timer handle =
            importer.text(path, [&](app::DocumentImporter::Result r) { result = std::move(r); });
        // Keeps the worst stall over the iterations, since an average would hide a single long
        // freeze.
        longestStall = std::max(longestStall, runMainLoopUntil([&] { return result.has_value(); }));
        if (!result->hasValue()) {
            state.SkipWithError(result->error().description().toUtf8().constData());
            return;
        }
        characters = (*result)->size();
    }
    state.counters["main_thread_max_stall_ms"] = longestStall;
    state.counters["characters"] = double(characters);
}
// Wall-clock time, because the main thread's CPU time would leave out the reading done elsewhere.
BENCHMARK(BM_ImportHundredPagePDF)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
