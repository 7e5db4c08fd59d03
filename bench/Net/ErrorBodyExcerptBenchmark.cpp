// Reading the excerpt of an error body: 2,000 Devanagari letters and then 300,000 empty lines,
// and 2,000 one-letter lines (every line extends the text that is counted).
#include "Net/ErrorBodyExcerpt.h"

#include <benchmark/benchmark.h>

namespace {

using velmo::core::ErrorBodyExcerpt;

constexpr qsizetype limit = 2000;

QByteArray letter(qsizetype i) {
    return QString(QChar(char16_t(0x0915 + i % 0x25))).toUtf8();
}

void BM_LettersThenEmptyLines(benchmark::State& state) {
    QByteArray letters;
    for (qsizetype i = 0; i < limit; ++i) {
        letters += letter(i);
    }
    for (auto _ : state) {
        ErrorBodyExcerpt excerpt(limit);
        excerpt.addLine(letters);
        for (int line = 0; line < 300'000 && !excerpt.isComplete(); ++line) {
            excerpt.addLine({});
        }
        benchmark::DoNotOptimize(excerpt.text());
    }
}
BENCHMARK(BM_LettersThenEmptyLines)->Unit(benchmark::kMicrosecond);

void BM_OneLetterLines(benchmark::State& state) {
    std::vector<QByteArray> lines;
    for (qsizetype i = 0; i <= limit; ++i) {
        lines.push_back(letter(i));
    }
    for (auto _ : state) {
        ErrorBodyExcerpt excerpt(limit);
        for (const QByteArray& line : lines) {
            excerpt.addLine(line);
        }
        benchmark::DoNotOptimize(excerpt.text());
    }
}
BENCHMARK(BM_OneLetterLines)->Unit(benchmark::kMicrosecond);

} // namespace
