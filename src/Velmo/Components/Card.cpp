/*
 * Paints a rounded, bordered plate behind a column of widgets. The nominal padding is kept so that
 * it can be scaled anew whenever metrics arrive; radius and border are scaled at each paint, where
 * the colours are also resolved for the current scheme.
 */
#include "Components/Card.h"

#include "Components/Color.h"
#include "Components/ContinuousRoundedRect.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

constexpr qreal borderWidth = 0.75;

} // namespace

Card::Card(qreal padding, QWidget* parent)
    : QWidget(parent), padding_(padding), content_(new QVBoxLayout(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    content_->setSpacing(0);
    // Runs once with the default metrics, so the margins are right before a caller supplies any.
    setMetrics(metrics_);
}

void Card::addWidget(QWidget* widget) {
    content_->addWidget(widget);
}

void Card::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    const int padding = metrics_.pixels(padding_);
    content_->setContentsMargins(padding, padding, padding, padding);
    update();
}

void Card::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const qreal radius = metrics_.scaled(cornerRadius);
    const qreal border = metrics_.scaled(borderWidth);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::controlBackground().resolved(scheme));
    painter.drawPath(ContinuousRoundedRect::path(QRectF(rect()), radius));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(Theme::separator().resolved(scheme), 0.6), border));
    // The stroke is centred half its width inside the edge, otherwise its outer half would be
    // clipped by the widget.
    painter.drawPath(ContinuousRoundedRect::innerStrokePath(QRectF(rect()), radius, border));
}

} // namespace velmo::app
