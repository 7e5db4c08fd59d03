/*
 * Leaves the wrapping and height of a quote to a child text widget and paints the accent bar
 * itself, over its full height, in a left margin the layout keeps free.
 */
#include "Components/MarkdownQuoteView.h"

#include "Components/ContinuousRoundedRect.h"
#include "Components/MarkdownText.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace velmo::app {

MarkdownQuoteView::MarkdownQuoteView(const QString& markdown, qreal fontSize, const Metrics& metrics,
                                     QWidget* parent)
    : QWidget(parent), metrics_(metrics), text_(new MarkdownText(markdown, fontSize, QFont::Normal, this)) {
    text_->setMetrics(metrics_);
    text_->setColor(Theme::secondary());
    // With 3 points of bar and 9 of spacing, the text starts 12 points in, before scaling.
    auto* row = new QHBoxLayout(this);
    // The bar is painted in the margin.
    row->setContentsMargins(metrics_.pixels(barWidth + barSpacing), 0, 0, 0);
    row->addWidget(text_);
}

void MarkdownQuoteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Resolved at each paint instead of being stored, so the bar takes the scheme in force at that
    // moment.
    painter.setBrush(Theme::accent().withOpacity(barOpacity).resolved(SchemePalette::schemeOf(this)));
    painter.drawPath(ContinuousRoundedRect::path(QRectF(0, 0, metrics_.scaled(barWidth), height()),
                                                 metrics_.scaled(barRadius)));
}

} // namespace velmo::app
