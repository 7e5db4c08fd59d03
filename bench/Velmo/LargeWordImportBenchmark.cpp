// Importing a Word document whose body unpacks to 49 MiB into a session's background, as the
// editor does: the text read off the main thread, then cut to the field's limit on it. Reports the
// peak resident memory of this process and of the reader process while importing, the longest
// main-thread stall, and the time of the cut alone.
#include "MainThreadStall.h"
#include "Runtime/EventLoopScheduler.h"
#include "Screens/Editor/DraftLimits.h"
#include "Services/DocumentImporter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zip.h>

namespace {

using namespace velmo;

// A lower bound for the XML: the body stops growing at the first whole paragraph that reaches it.
constexpr qsizetype bodyBytes = 49 * 1024 * 1024;

// Paragraphs of words drawn from a small vocabulary: it packs about as tightly as prose.
QByteArray wordBody() {
    static const char* const words[] = {"the",      "quarterly", "plan",    "covers",  "hiring",
                                        "delivery", "and",       "review",  "of",      "teams",
                                        "across",   "regions",   "budget",  "risk",    "customers",
                                        "growth",   "product",   "roadmap", "quality", "support"};
    // The fixed seed gives the same document on every run, so results can be compared.
    QRandomGenerator random(7);
    QByteArray xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    // The spare 4096 bytes cover the overshoot: a paragraph is at most 200 * 10 bytes of words and
    // spaces plus 33 of tags, and the closing tags add 22, so the buffer never has to grow and
    // copy itself.
    xml.reserve(bodyBytes + 4096);
    while (xml.size() < bodyBytes) {
        xml += "<w:p><w:r><w:t>";
        for (int word = 0; word < 200; ++word) {
            xml += words[random.bounded(int(std::size(words)))];
            xml += ' ';
        }
        xml += "</w:t></w:r></w:p>";
    }
    xml += "</w:body></w:document>";
    return xml;
}

QString largeWordDocument(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("handbook.docx"));
    const QByteArray body = wordBody();
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The final 0 leaves ownership of the bytes here: libzip neither copies nor frees them, so the
    // body must stay alive and unchanged until the archive is closed.
    zip_source_t* source = zip_source_buffer(archive, body.constData(), zip_uint64_t(body.size()), 0);
    const zip_int64_t index = zip_file_add(archive, "word/document.xml", source, ZIP_FL_OVERWRITE);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    // The compression and the writing happen here; the calls above only record what the archive
    // will hold.
    zip_close(archive);
    return path;
}

// Peak resident memory in megabytes: of this process since the last reset, or of the largest child
// waited for.
double peakMegabytes(const char* which) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(which)) {
            // The kernel gives the value in kB after padding: "VmHWM:   204800 kB" is cut to
            // "204800 kB", then to 204800, and gives 200. A field that is not found gives 0.
            return line.mid(int(qstrlen(which))).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        // Writing 5 sets the kernel's peak back to the current resident size. Without it the peak
        // would still include building the 49 MiB body before the first import.
        clear.write("5");
    }
}

double childPeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // Linux reports this in kilobytes, for the largest single child already waited for, not a sum.
    // It cannot be reset, so it spans all iterations.
    return double(usage.ru_maxrss) / 1024;
}

void BM_ImportLargeWordDocument(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString path = largeWordDocument(dir);
    core::EventLoopScheduler mainThread;
    app::DocumentImporter importer(mainThread, app::ImportLimits::webTimeoutSeconds,
                                   {QStringLiteral(TALKZAFFO_READER_PROGRAM)});
    double longestStall = 0;
    double cutMilliseconds = 0;
    double peak = 0;
    qsizetype characters = 0;
    for (auto _ : state) {
        resetPeakMemory();
        // Doubles as the signal that the callback has run, which is why the error path stores an
        // empty string too; the failure text tells the two outcomes apart.
        std::optional<QString> kept;
        QString failure;
        core::Timer handle = importer.text(path, [&](app::DocumentImporter::Result result) {
            if (!result) {
                failure = result.error().description();
                kept = QString();
                return;
            }
            characters = result->size();
            // Started inside the callback, so the time excludes reading the document and covers
            // both the cut and the check against the limit.
            QElapsedTimer clock;
            clock.start();
            kept = app::DraftLimits::cut(*result, app::DraftLimits::background);
            benchmark::DoNotOptimize(app::DraftLimits::exceeds(*result, app::DraftLimits::background));
            cutMilliseconds = std::max(cutMilliseconds, double(clock.nsecsElapsed()) / 1e6);
        });
        longestStall = std::max(longestStall, runMainLoopUntil([&] { return kept.has_value(); }));
        // The peak was reset at the start of this iteration, so the largest of them is kept here.
        peak = std::max(peak, peakMegabytes("VmHWM:"));
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toUtf8().constData());
            return;
        }
    }
    state.counters["peak_MB"] = peak;
    // Read after the loop, because a child's usage counts only once it has ended and been waited
    // for.
    state.counters["reader_peak_MB"] = childPeakMegabytes();
    state.counters["main_thread_max_stall_ms"] = longestStall;
    state.counters["cut_ms"] = cutMilliseconds;
    state.counters["characters"] = double(characters);
}
// Wall-clock time includes the wait for the reader process, and the fixed count keeps a run with
// such a large document short.
BENCHMARK(BM_ImportLargeWordDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is built, which is when Qt loads its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
