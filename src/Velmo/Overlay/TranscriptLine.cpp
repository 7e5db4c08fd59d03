/*
 * Draws a lead and a body as one line, dropping characters from the front when the two together
 * are too wide. shownRuns works out the cut on demand and keeps it for the current width; setText
 * and setMetrics reset that width to -1, so the next call computes it again. paintEvent then draws
 * the two runs side by side.
 */
#include "Overlay/TranscriptLine.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>
#include <vector>

namespace velmo::app {

namespace {

const QString ellipsis = QStringLiteral("\u2026");

QString oneLine(QString text) {
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

TranscriptLine::TranscriptLine(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TranscriptLine::setText(const QString& lead, const QString& body, qreal opacity) {
    // Repeating the same line costs neither a new cut nor a repaint.
    if (lead == lead_ && body == body_ && opacity == opacity_) {
        return;
    }
    lead_ = lead;
    body_ = body;
    opacity_ = opacity;
    runsWidth_ = -1;
    setAccessibleName(lead_ + body_);
    update();
}

void TranscriptLine::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    runsWidth_ = -1;
    updateGeometry();
    update();
}

// Needs no widget, only font metrics. It looks for the longest tail of the joined text that fits
// beside the ellipsis, then maps the cut back onto the two runs.
TranscriptLine::Runs TranscriptLine::elided(const QFontMetricsF& font, const QString& lead,
                                            const QString& body, qreal width) {
    const QString shownLead = oneLine(lead);
    const QString shownBody = oneLine(body);
    const QString joined = shownLead + shownBody;
    if (font.horizontalAdvance(joined) <= width) {
        return {shownLead, shownBody};
    }
    const qreal room = width - font.horizontalAdvance(ellipsis);
    std::vector<qsizetype> starts;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, joined);
    for (qsizetype at = 0; at >= 0 && at < joined.size(); at = graphemes.toNextBoundary()) {
        starts.push_back(at);
    }
    // The end of the text counts as a start too. Its tail is empty, so the search has an answer
    // even when no character fits, and the ellipsis then stands alone.
    starts.push_back(joined.size());
    // The earliest start whose tail fits: tails only get narrower further on.
    std::size_t low = 0;
    std::size_t high = starts.size() - 1;
    // Invariant: the answer lies between low and high. A tail that fits pulls high down to it; one
    // that doesn't moves low past it.
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (font.horizontalAdvance(QStringView(joined).mid(starts[middle]).toString()) <= room) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const qsizetype start = starts[low];
    // A cut inside the lead leaves the body whole. Otherwise the lead is only the ellipsis: "Them:
    // " and "abc" cut at 7 give "…" and "bc", as 7 - 6 = 1.
    if (start < shownLead.size()) {
        return {ellipsis + shownLead.mid(start), shownBody};
    }
    return {ellipsis, shownBody.mid(start - shownLead.size())};
}

const TranscriptLine::Runs& TranscriptLine::shownRuns() const {
    // A resize needs no handler of its own, since the width is compared here each time.
    if (runsWidth_ != width()) {
        runs_ = elided(QFontMetricsF(metrics_.font(fontPoints)), lead_, body_, width());
        runsWidth_ = width();
    }
    return runs_;
}

QSize TranscriptLine::sizeHint() const {
    const QFontMetricsF font(metrics_.font(fontPoints));
    // Asks for the uncut line, while minimumSizeHint allows a width of 0, so a layout may squeeze
    // the line and have it cut.
    return {int(std::ceil(font.horizontalAdvance(oneLine(lead_ + body_)))), int(std::ceil(font.height()))};
}

QSize TranscriptLine::minimumSizeHint() const {
    return {0, int(std::ceil(QFontMetricsF(metrics_.font(fontPoints)).height()))};
}

void TranscriptLine::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const Runs& runs = shownRuns();
    QPainter painter(this);
    const QFont font = metrics_.font(fontPoints);
    painter.setFont(font);
    painter.setOpacity(opacity_);
    const QFontMetricsF metrics(font);
    const qreal leadWidth = metrics.horizontalAdvance(runs.lead);
    const QRectF line(rect());
    painter.setPen(Theme::secondary().resolved(scheme));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, runs.lead);
    painter.setPen(Theme::primary().resolved(scheme));
    // The body starts where the lead's measured width ends, so the two runs read as one line.
    painter.drawText(line.adjusted(leadWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     runs.body);
}

} // namespace velmo::app
