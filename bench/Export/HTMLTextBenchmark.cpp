/*
 * Measures how long HTMLText::plainText() takes on large generated input: an ordinary page, the
 * same page with explicit limits, and a run of comments that never close. The input is built
 * before the timed loop. Each case runs at two sizes, so doubling the input shows how the time
 * grows.
 */
#include "Export/HTMLText.h"

#include <benchmark/benchmark.h>

using namespace velmo::core;

namespace {

// A page of the usual mix: head with style and script, text blocks, links, entities, lists,
// tables, inline images, comments.
QString page(qsizetype size) {
    // The script holds a tag inside a string literal, markup that is not part of the page's text.
    QString html = QStringLiteral("<!DOCTYPE html><html><head><title>T</title><style>body{color:red}</style>"
                                  "<script>var a = '<p>';</script></head><body>\n");
    const QString chunk =
        QStringLiteral("<div class=\"post\" id=\"p\"><h2>Heading &amp; more</h2>\n<!-- note -->\n"
                       "<p>Some <a href=\"https://example.test/a/b\">linked text</a>, <b>bold</b> "
                       "and&nbsp;&ldquo;quoted&rdquo; "
                       "words&#33; caf&eacute; &#x263A; and a longer run of ordinary prose that makes up "
                       "most of a page.</p>\n"
                       "<ul>\n  <li>One item</li>\n  <li class=\"x\">Two <i>items</i></li>\n</ul>\n"
                       "<table><tr><td>a</td><td>b</td></tr></table><br/><img src=\"x.png\" alt=\"\">\n"
                       "<svg width=\"10\"><path d=\"M0 0\"/></svg><noscript>enable</noscript></div>\n");
    // Whole chunks are appended, so the page ends up to one chunk, plus the closing tags, above
    // the requested size.
    while (html.size() < size) {
        html += chunk;
    }
    return html + QStringLiteral("</body></html>");
}

void htmlPlainText(benchmark::State& state) {
    // The size counts UTF-16 units, not bytes: an argument of 2 gives about 2.1 million units,
    // twice that many bytes in memory.
    const QString html = page(state.range(0) * 1024 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HTMLText::plainText(html));
    }
}

// The same page through the linear scans alone.
void htmlPlainTextScans(benchmark::State& state) {
    const QString html = page(state.range(0) * 1024 * 1024);
    for (auto _ : state) {
        // The second argument is the only difference from the benchmark above, so the two results
        // can be compared directly.
        benchmark::DoNotOptimize(HTMLText::plainText(html, {1, 1}));
    }
}

// Many unclosed comments: every candidate backtracks to the end of the page.
void htmlUnclosedComments(benchmark::State& state) {
    // The opening is six characters long, hence the division: an argument of 2 gives 349,525 of
    // them.
    const QString html = QStringLiteral("<!--x ").repeated(state.range(0) * 1024 * 1024 / 6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HTMLText::plainText(html));
    }
}

} // namespace

BENCHMARK(htmlPlainText)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(htmlPlainTextScans)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(htmlUnclosedComments)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
