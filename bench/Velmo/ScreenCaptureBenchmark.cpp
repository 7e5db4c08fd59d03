// Screenshots of a 1920x1080 screen holding 30 lines of text: the text recognition and the JPEG
// copy on their own (from a painted screen), and, when an X server is available (DISPLAY), whole
// captures with our window hidden, reporting the longest main-thread stall while each runs.
#include "MainThreadStall.h"
#include "Platform/OwnWindows.h"
#include "Platform/ScreenCaptureService.h"
#include "Runtime/EventLoopScheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace velmo;

// Shared by the painted image and the real window, so both show the same text. Baselines run from
// 60 to 60 + 29 * 32 = 988, within the 1080 pixels of height. One arg() call fills both places of
// %1, so the first line reads "1  func handleRequest1(...".
void paintLines(QPainter& painter, QSize size) {
    painter.fillRect(QRect(QPoint(), size), Qt::white);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 30; ++line) {
        painter.drawText(
            60, 60 + line * 32,
            QStringLiteral("%1  func handleRequest%1(ctx context.Context, id int) error { return nil }")
                .arg(line + 1));
    }
}

QImage paintedScreen() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    paintLines(painter, image.size());
    return image;
}

class LinesWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintLines(painter, size());
    }
};

void BM_RecognizeScreenText(benchmark::State& state) {
    const QImage screen = paintedScreen();
    qsizetype characters = 0;
    for (auto _ : state) {
        const QString text = app::ScreenCaptureService::recognizeText(screen);
        characters = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["characters"] = double(characters);
}
// Real time makes the library count elapsed time, not the CPU time of the main thread, which would
// miss work done on other threads.
BENCHMARK(BM_RecognizeScreenText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScreenJPEG(benchmark::State& state) {
    const QImage screen = paintedScreen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(app::ScreenCaptureService::jpegData(
            screen, app::ScreenCaptureService::jpegMaximumEdge, app::ScreenCaptureService::jpegQuality));
    }
}
BENCHMARK(BM_ScreenJPEG)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole road under X: hide our window, grab, encode and recognise in parallel, report.
void BM_CaptureUnderX(benchmark::State& state) {
    // Covers the offscreen platform that main() chooses when DISPLAY is empty.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    LinesWindow lines;
    lines.setGeometry(0, 0, 1920, 1080);
    lines.show();
    // Bypassing the window manager keeps the overlay frameless and at the given place, inside the
    // area of the lines window.
    QWidget overlay(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::Tool);
    overlay.setGeometry(1400, 900, 400, 120);
    overlay.show();
    // Both windows must be on the screen before the first capture, or there would be no text to
    // grab and no overlay to hide.
    runMainLoopUntil(
        [&] { return lines.windowHandle()->isExposed() && overlay.windowHandle()->isExposed(); });

    core::EventLoopScheduler mainThread;
    // Lists the overlay alone as our own, so the window with the text stays visible to the
    // capture.
    auto ownWindows =
        std::make_shared<app::OwnWindows>([&] { return QList<QWindow*>{overlay.windowHandle()}; });
    app::ScreenCaptureService service(mainThread, {}, ownWindows);
    double longestStall = 0;
    qsizetype characters = 0;
    for (auto _ : state) {
        std::optional<core::ScreenCapturing::Result> result;
        // The callback writes to `result` by reference; the handle and `result` both stay in scope
        // until the wait below has ended.
        core::Timer handle = service.capture([&](core::ScreenCapturing::Result r) { result = std::move(r); });
        // Keeps the worst stall over the captures, not an average.
        longestStall = std::max(longestStall, runMainLoopUntil([&] { return result.has_value(); }));
        if (!result->hasValue()) {
            state.SkipWithError(result->error().description().toUtf8().constData());
            return;
        }
        characters = (*result)->recognizedText.size();
    }
    state.counters["main_thread_max_stall_ms"] = longestStall;
    state.counters["characters"] = double(characters);
}
BENCHMARK(BM_CaptureUnderX)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Comes after the QApplication, which has by then removed the Qt options it knows from the
    // arguments.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
