/*
 * Draws a two-part name as one line of bold text, each part in its own colour. The size hint and
 * the painting both build their font from the same metrics and font size, so the fixed size the
 * widget asks for fits what it draws. Changing either input has to tell the layout about the new
 * size as well as repaint.
 */
#include "Components/Wordmark.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace velmo::app {

Wordmark::Wordmark(qreal fontSize, QWidget* parent) : QWidget(parent), fontSize_(fontSize) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(leading + trailing);
}

void Wordmark::setFontSize(qreal fontSize) {
    fontSize_ = fontSize;
    updateGeometry();
    update();
}

void Wordmark::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QFont Wordmark::markFont() const {
    return metrics_.font(fontSize_, QFont::Bold);
}

QSize Wordmark::sizeHint() const {
    // Both measures round up, so a fractional width is not clipped: an advance of 101.2 gives 102
    // pixels.
    const QFontMetricsF font(markFont());
    return {int(std::ceil(font.horizontalAdvance(leading + trailing))), int(std::ceil(font.height()))};
}

QSize Wordmark::minimumSizeHint() const {
    return sizeHint();
}

void Wordmark::paintEvent(QPaintEvent*) {
    const QFont font = markFont();
    const QFontMetricsF metrics(font);
    // Centres the line vertically. With a widget height of 30, a font height of 20 and an ascent
    // of 16, the baseline lies at 5 + 16 = 21.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    // The second run starts where the whole name would put it, so kerning across the join holds.
    const qreal split = metrics.horizontalAdvance(leading + trailing) - metrics.horizontalAdvance(trailing);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPointF(0, baseline), leading);
    painter.setPen(Theme::accent().resolved(SchemePalette::schemeOf(this)));
    painter.drawText(QPointF(split, baseline), trailing);
}

} // namespace velmo::app
