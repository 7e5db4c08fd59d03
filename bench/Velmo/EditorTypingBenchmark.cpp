// Typing into a long limited text field: a 20,000-character editor (the session background's
// limit) holding 19,990 characters in paragraphs, Latin or Cyrillic (whose letters need the full
// grapheme rules), or in one paragraph, on the offscreen platform. One iteration is one keystroke that adds a
// character and one that takes it back, each with what the editor does for it: the limit check, the counter,
// the text announced to its owner, and the events it posts (the new height, the repaint). Counters: the
// median and the 95th percentile of a keystroke, in milliseconds.
#include "Components/AnimationTiming.h"
#include "Components/LimitedTextEdit.h"
#include "Components/PlaceholderTextEditor.h"
#include "WidgetApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using velmo::bench::application;

using namespace velmo::app;
using namespace Qt::StringLiterals;
using SteadyClock = std::chrono::steady_clock;

double quantile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
}

// One keystroke until the editor has handled what it posted; its duration in milliseconds.
double press(QWidget* widget, int key, const QString& text) {
    const auto start = SteadyClock::now();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

void typeIntoLongField(benchmark::State& state, const QString& piece) {
    application();
    PlaceholderTextEditor editor(u"Paste your résumé"_s, 130, 20000);
    QString announced;
    QObject::connect(&editor, &PlaceholderTextEditor::textChanged,
                     [&](const QString& text) { announced = text; });
    editor.resize(600, 400);
    editor.show();
    QString text;
    while (text.size() < 19990)
        text += piece;
    editor.setText(text.left(19990));
    editor.editor()->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    std::vector<double> samples;
    for (auto _ : state) {
        samples.push_back(press(editor.editor(), Qt::Key_unknown, piece.left(1)));
        samples.push_back(press(editor.editor(), Qt::Key_Backspace, QString()));
    }
    benchmark::DoNotOptimize(announced);
    state.counters["median_ms"] = quantile(samples, 0.5);
    state.counters["p95_ms"] = quantile(samples, 0.95);
    state.counters["keystrokes"] =
        benchmark::Counter(double(state.iterations()) * 2, benchmark::Counter::kIsRate);
}

void BM_TypeIntoLatinParagraphs(benchmark::State& state) {
    typeIntoLongField(state,
                      u"Ten years of backend work on payment systems, from design reviews to on-call.\n"_s);
}
BENCHMARK(BM_TypeIntoLatinParagraphs)->Unit(benchmark::kMicrosecond);

void BM_TypeIntoCyrillicParagraphs(benchmark::State& state) {
    typeIntoLongField(state, u"Десять лет серверной разработки платёжных систем, от ревью до дежурств.\n"_s);
}
BENCHMARK(BM_TypeIntoCyrillicParagraphs)->Unit(benchmark::kMicrosecond);

// One paragraph of 20,000 characters: the text layout redoes the whole paragraph at every keystroke.
void BM_TypeIntoOneLongParagraph(benchmark::State& state) {
    typeIntoLongField(state, u"Ten years of backend work. "_s);
}
BENCHMARK(BM_TypeIntoOneLongParagraph)->Unit(benchmark::kMicrosecond);

} // namespace
